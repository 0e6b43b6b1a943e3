#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_ForgotPassword.h"

// Asks the service to send a password reset; closes itself after a success.
class ForgotPassword : public AppEngine, public Ui_ForgotPassword {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void DoForgot(QObject* sender);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
};
