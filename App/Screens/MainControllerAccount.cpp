// The sign-in and sign-up panels: nothing typed here is kept after the request.
#include "App/Screens/MainController.h"
#include "App/Screens/ResultReply.h"
#include "App/Screens/SignInEntry.h"

#include "App/Data/ServerListRefresh.h"
#include "App/Source/Connection/RestService.h"
#include "Platform/Log/Log.h"

#include <utility>

#include <QAbstractButton>

namespace {

// The array is a temporary at each call: constData() on it stays valid until the log statement
// ends, so the pointer must not be stored.
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

} // namespace

// Sign-in goes in steps: the entry check here, Authenticate(), then signInReply() with the
// server's text. An entry error is shown and no request is sent.
void MainController::DoLogin(QObject*) {
    if (const QString error = signInEntryError(LoginEmainTxt->text(), LoginPasswordSecTxt->text());
        !error.isEmpty()) {
        ShowAlertMessage(error);
        return;
    }
    // The reply can arrive after this controller is gone. The QPointer then reads null and the
    // reply is dropped.
    QPointer<MainController> self(this);
    RestService::sharedService().Authenticate(
        LoginEmainTxt->text(), LoginPasswordSecTxt->text(),
        [self](const QString& text) {
            if (self) {
                self->signInReply(text);
            }
        },
        [](const QString& error) { Log::notice("error : %s", utf8(error).constData()); });
}

void MainController::signInReply(const QString& text) {
    Log::notice("Login Response is %s", utf8(text).constData());
    JSONError error;
    // A null model means the text did not parse; only then is error.description worth logging.
    LoginModel = QTLogin::fromJSON(text, TextEncoding::UTF8, &error);
    Log::notice("Parse err : %s", LoginModel ? "(null)" : error.description.c_str());
    const std::optional<std::string> result = LoginModel ? LoginModel->result() : std::nullopt;
    Log::notice("server response status %s", result ? result->c_str() : "(null)");
    // An empty optional compares unequal to any string, so an unparsed reply, a reply without a
    // result and any other word all end in the same alert. Below this test result holds a value
    // and may be dereferenced.
    if (result != "success") {
        ShowAlertMessage(QStringLiteral("Authentication Failed"));
        return;
    }
    Log::notice("%hhd", static_cast<signed char>(*result == "success"));
    Log::notice("%hhd", static_cast<signed char>(result->find("success") != std::string::npos));
    showPanel(HomeView);
    QPointer<MainController> self(this);
    // The home panel is already on show while the list loads, and a failed request leaves it as it
    // is.
    RestService::sharedService().getServers(
        [self](const QString& list) {
            if (self.isNull()) {
                return;
            }
            // Unlike storeServerList(), this call passes no store path and takes only the model
            // from the refresh; the listed servers stay unchanged.
            ServerListRefresh::start(list, {}, self, [self](ServerListRefresh& refresh) {
                // The exchange puts the new model in place and hands the old one to release() in
                // one step.
                ServerListRefresh::release(std::exchange(self->ServersModel, refresh.model));
                Log::notice("Model error : %s",
                            refresh.model ? "(null)" : refresh.parseError.c_str());
            });
        },
        [](const QString&) {});
}

// The mirror shows the password; the secure field, kept in step with it, is the one sent.
void MainController::DoLoginShowPassword(QAbstractButton* sender) {
    // Checked gives 1: the secure field's text turns white and the mirror is hidden. Unchecked
    // gives 0: that text turns transparent and the mirror is shown.
    const long state = sender->isChecked() ? 1 : 0;
    Log::notice("Button value is %ld", state);
    // A rule of the field's own: the window's style sheet would override a palette.
    LoginPasswordSecTxt->setStyleSheet(state != 0 ? QStringLiteral("color: #ffffff;")
                                                  : QStringLiteral("color: transparent;"));
    // Copied before the mirror can appear, so it does not come up with older text.
    LoginPasswordTxt->setText(LoginPasswordSecTxt->text());
    LoginPasswordTxt->setHidden(state != 0);
}

void MainController::LoginDoSignup(QObject*) {
    showPanel(SignupView);
}

// The sign-in panel, not an empty window: the user can sign in again.
void MainController::Logout(QObject*) {
    showPanel(LoginView);
}

void MainController::GoLogin(QObject*) {
    showPanel(LoginView);
}

void MainController::DoSignup(QObject*) {
    QPointer<MainController> self(this);
    RestService::sharedService().Signup(
        SignupEmailTxt->text(), SignupUserNameTxt->text(),
        [self](const QString& text) {
            if (self) {
                self->signUpReply(text);
            }
        },
        [](const QString&) {});
}

// Success leaves the sign-up panel open, and GoLogin() leads back from there. A refusal shows the
// message carried by the reply.
void MainController::signUpReply(const QString& text) {
    const ResultReply reply = ResultReply::read(text);
    if (reply.succeeded) {
        Log::line("Signup successfull");
        ShowAlertMessage(QStringLiteral("Signup successfull. Please chack your email."));
        return;
    }
    ShowAlertMessage(reply.message);
}
