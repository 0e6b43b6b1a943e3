#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_Login.h"

// The classic sign-in screen: signs in with e-mail and password, records the
// signed-in state, remembers the credentials on request, keeps the local
// server store filled, and leads on through "LoginSague".
class Login : public AppEngine, public Ui_Login {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void DoLogin(QObject* sender);
    void DoLoginShowPassword(QObject* sender);
    void viewWillDisappear() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void signInReply(const QString& reply);
    void requestServerList(bool logModelError);
};
