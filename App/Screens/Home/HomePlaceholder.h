#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_HomePlaceholder.h"

// Stands in for the home screen: says who signed in and leads on to the
// profile, about and exit screens.
class HomePlaceholder : public AppEngine, public Ui_HomePlaceholder {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
};
