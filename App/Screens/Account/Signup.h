#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_Signup.h"

// Asks the service to create an account for an e-mail address and a name.
class Signup : public AppEngine, public Ui_Signup {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void DoSignup(QObject* sender);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
};
