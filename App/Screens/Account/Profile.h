#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_Profile.h"

// The signed-in account holder's name, the affiliate and billing pages, and
// sign-out, which starts the application afresh.
class Profile : public AppEngine, public Ui_Profile {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void DoAffiliate(QObject* sender);
    void DoUpgrade(QObject* sender);
    void DoSignout(QObject* sender);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
};
