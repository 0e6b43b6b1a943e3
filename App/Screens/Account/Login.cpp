/*
 * Runs the sign-in from the form to the signed-in state. Loading the view wires the fields, fills
 * an empty server store and puts back remembered credentials. DoLogin checks the entry and sends
 * two requests, and signInReply handles the answer to the second: it records the login model, then
 * either alerts or leads on, keeps the credentials and asks for the server list. Replies arrive
 * later, so their callbacks hold the screen through a guarded pointer and do nothing once it is
 * gone.
 */
#include "App/Screens/Account/Login.h"

#include "App/Data/IP.h"
#include "App/Data/QTLogin.h"
#include "App/Screens/Base/ApplicationExit.h"
#include "App/Screens/Base/PasswordMirror.h"
#include "App/Screens/SignInEntry.h"
#include "Platform/Log/Log.h"

#include <QPointer>

QWidget* Login::loadView() {
    return viewFromForm<Ui_Login>(*this);
}

void Login::viewDidLoad() {
    AppEngine::viewDidLoad();
    applyPlaceholderColour(LoginEmainTxt);
    applyPlaceholderColour(LoginPasswordSecTxt);
    mirrorPasswordFields(LoginPasswordSecTxt, LoginPasswordTxt);
    connect(BtnLogin, &QPushButton::clicked, this, [this] { DoLogin(BtnLogin); });
    connect(BtnLoginShowPassword, &QPushButton::clicked, this,
            [this] { DoLoginShowPassword(BtnLoginShowPassword); });
    connect(BtnLoginSignup, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("SignupSague"), BtnLoginSignup); });
    connect(BtnLoginForgot, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("ForgotSague"), BtnLoginForgot); });
    // A store that cannot be read or made ends the load step; the base
    // controller has told the user when it could not be opened at all.
    if (DB() == nullptr) {
        return;
    }
    try {
        // Only an empty store is filled here, before any sign-in; one that has servers is left as
        // it is until signInReply asks for the list again.
        if (store().getAllServers().empty()) {
            store().createTableNamed();
            requestServerList(false);
        }
    } catch (const StoreError& error) {
        Log::notice("Server store not ready: %s", error.what());
        tellStoreUnusable(error);
        // Leaves before the remembered credentials are put back, so both fields stay empty.
        return;
    }
    LoginEmainTxt->setText(GetSavedValueWithKey(QStringLiteral("UserName")).value_or(QString()));
    // The credential store answers when it can; a password the user has begun
    // to type by then stays.
    GetSavedValueWithKey(QStringLiteral("Password"), [this](std::optional<QString> password) {
        // Both fields are tested because the user may be typing in either, depending on which of
        // them is visible.
        if (password && LoginPasswordSecTxt->text().isEmpty() &&
            LoginPasswordTxt->text().isEmpty()) {
            LoginPasswordTxt->setText(*password);
            LoginPasswordSecTxt->setText(*password);
        }
    });
}

void Login::DoLogin(QObject*) {
    BtnLogin->setDown(true);
    // An empty text means that the entry is acceptable; otherwise nothing is sent.
    if (const QString error = signInEntryError(LoginEmainTxt->text(), LoginPasswordSecTxt->text());
        !error.isEmpty()) {
        ShowAlertMessage(error);
        return;
    }
    QPointer<Login> self(this);
    // The address request and the sign-in do not wait for each other, and a failed address request
    // is only logged.
    WebServices()->getIP(
        [self](const QString& reply) {
            if (self) {
                const auto ip = IP::fromJSON(reply, TextEncoding::UTF8, nullptr);
                // A reply that does not parse clears the address kept before.
                self->glo()->setIp(ip ? std::make_shared<IP>(*ip) : nullptr);
            }
        },
        [](const QString& error) {
            Log::notice("fail in getting ip : %s", error.toUtf8().constData());
        });
    WebServices()->Authenticate(
        LoginEmainTxt->text(), LoginPasswordSecTxt->text(),
        [self](const QString& reply) {
            if (self) {
                self->signInReply(reply);
            }
        },
        [](const QString& error) { Log::notice("error : %s", error.toUtf8().constData()); });
}

void Login::signInReply(const QString& reply) {
    Log::notice("Login Response is %s", reply.toUtf8().constData());
    JSONError error;
    const auto parsed = QTLogin::fromJSON(reply, TextEncoding::UTF8, &error);
    // Set before the result is looked at, so a reply that does not parse also clears the model of
    // an earlier sign-in.
    glo()->setLoginModel(parsed ? std::make_shared<QTLogin>(*parsed) : nullptr);
    const std::string result = parsed ? parsed->result().value_or("(null)") : "(null)";
    Log::notice("Parse err : %s", parsed ? "(null)" : error.description.c_str());
    Log::notice("server response status %s", result.c_str());
    // The result has to be exactly "success": a missing one, or a longer text that contains the
    // word, is refused.
    if (!parsed || parsed->result() != std::optional<std::string>("success")) {
        // A web page in place of JSON is taken as the service being down, not as wrong
        // credentials.
        ShowAlertMessage(reply.contains(QLatin1String("<!DOCTYPE html>"))
                             ? QStringLiteral("Service unavailable, please try again later.")
                             : QStringLiteral("Authentication Fail"));
        return;
    }
    Log::notice("%d", 1);
    Log::notice("%d", result.find("success") != std::string::npos ? 1 : 0);
    performSegue(QStringLiteral("LoginSague"), this);
    glo()->setUserName(LoginEmainTxt->text().toStdString());
    glo()->setPassword(LoginPasswordSecTxt->text().toStdString());
    // Without the tick nothing is written, and credentials remembered earlier stay as they are.
    if (BtnLoginRememberMe->isChecked()) {
        SaveValueswithKey(QStringLiteral("UserName"), LoginEmainTxt->text());
        SaveValueswithKey(QStringLiteral("Password"), LoginPasswordSecTxt->text());
    }
    requestServerList(true);
}

// Hands the reply to the inherited storeServerList, whose callback here only logs. When the
// request itself fails nothing is stored or told.
void Login::requestServerList(bool logModelError) {
    QPointer<Login> self(this);
    WebServices()->getServers(
        [self, logModelError](const QString& reply) {
            if (!self) {
                return;
            }
            self->storeServerList(reply, [logModelError](ServerListRefresh& refresh) {
                if (logModelError) {
                    Log::notice("Model error : %s",
                                refresh.model ? "(null)" : refresh.parseError.c_str());
                }
            });
        },
        [](const QString&) {});
}

// The password shows in clear while the button is off; the secure field stays
// the one the sign-in reads, and the mirror keeps it up to date.
void Login::DoLoginShowPassword(QObject*) {
    const bool on = BtnLoginShowPassword->isChecked();
    Log::notice("Button value is %ld", on ? 1L : 0L);
    // Copied before the fields are switched, so the clear field appears with the password that the
    // sign-in would send.
    LoginPasswordTxt->setText(LoginPasswordSecTxt->text());
    LoginPasswordTxt->setVisible(!on);
    LoginPasswordSecTxt->setVisible(on);
}

void Login::viewWillDisappear() {
    AppEngine::viewWillDisappear();
    // The disappearance of this screen ends the whole application, so work that must be finished
    // has to come before this call.
    endApplication(0);
}
