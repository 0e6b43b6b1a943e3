// Which control of the interface sends which action.
#include "App/Screens/Base/PasswordMirror.h"
#include "App/Screens/MainController.h"

#include <QComboBox>
#include <QPushButton>

// Call this once, after the widgets exist: the lambdas capture the widget pointers as they are
// now, and a second call would run each action twice per click.
void MainController::connectActions() {
    // Takes any action with a QObject* parameter and passes the button as sender. With this as the
    // context object, the connections end when the controller does.
    const auto onClick = [this](QPushButton* button, void (MainController::*action)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, action] { (this->*action)(button); });
    };
    onClick(BtnHome, &MainController::GoHome);
    onClick(BtnSettings, &MainController::GoSettings);
    onClick(BtnAboutUs, &MainController::GoInfo);
    onClick(BtnProfile, &MainController::GoAccounts);
    onClick(BtnFaq, &MainController::GoFAQs);
    onClick(BtnSupport, &MainController::GoSupport);
    onClick(BtnExit, &MainController::ExitApp);
    onClick(BtnUpgrade, &MainController::DoUpgrade);
    onClick(BtnSignout, &MainController::DoSignout);
    onClick(BtnLogout, &MainController::Logout);
    onClick(BtnLogin, &MainController::DoLogin);
    onClick(BtnLoginFreeSignup, &MainController::LoginDoSignup);
    onClick(BtnLoginForgotPassword, &MainController::DoLoginForgotPassword);
    onClick(BtnSignup, &MainController::DoSignup);
    onClick(BtnSignupSignIn, &MainController::GoLogin);
    onClick(BtnHomeServer, &MainController::HomeGetServer);
    onClick(BtnRefresh, &MainController::DoRefreshServers);
    mirrorPasswordFields(LoginPasswordSecTxt, LoginPasswordTxt);
    // Connected by hand because the action takes a QAbstractButton*, which does not fit the member
    // pointer type of onClick. The same holds for MakeConnection() below.
    connect(BtnLoginShowPassword, &QPushButton::clicked, this,
            [this] { DoLoginShowPassword(BtnLoginShowPassword); });
    connect(BtnConnect, &QPushButton::clicked, this, [this] { MakeConnection(BtnConnect); });

    // The action is generic because the home actions take a QObject* and the settings actions a
    // QComboBox*; the picker converts to either.
    const auto onPick = [this](QComboBox* picker, auto action) {
        // activated comes only from a choice by the user, also when the same entry is picked
        // again. Setting a picker from code does not run the action.
        connect(picker, &QComboBox::activated, this,
                [this, picker, action] { (this->*action)(picker); });
    };
    onPick(BtnHomePurpose, &MainController::HomeDoChangePurpose);
    onPick(BtnHomeProtocol, &MainController::HomeDoChangeProtocol);
    onPick(SettingCountryList, &MainController::SettingSetCountry);
    onPick(SettingProtocolList, &MainController::SettingSetProtocol);
    onPick(SettingPurposeList, &MainController::SettingSetPurpose);
}
