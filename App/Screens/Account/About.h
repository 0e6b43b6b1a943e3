#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_About.h"

// A static screen about the application.
class About : public AppEngine, public Ui_About {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

protected:
    QWidget* loadView() override;
};
