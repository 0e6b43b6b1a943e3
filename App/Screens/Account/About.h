#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_About.h"

// A screen about the application, with the way to the support pages and a
// quit that leaves a running tunnel up.
class About : public AppEngine, public Ui_About {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
};
