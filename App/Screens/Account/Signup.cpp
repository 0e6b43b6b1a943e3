/*
 * Sends the e-mail address and the user name to the service and shows an alert with the outcome;
 * the screen stays open after a success too, until it is closed by its button.
 */
#include "App/Screens/Account/Signup.h"

#include "App/Screens/ResultReply.h"
#include "Platform/Log/Log.h"

#include <QPointer>

QWidget* Signup::loadView() {
    return viewFromForm<Ui_Signup>(*this);
}

void Signup::viewDidLoad() {
    AppEngine::viewDidLoad();
    applyPlaceholderColour(SignupEmailTxt);
    applyPlaceholderColour(SignupUserNameTxt);
    connect(BtnSignup, &QPushButton::clicked, this, [this] { DoSignup(BtnSignup); });
    connect(BtnSignupClose, &QPushButton::clicked, this,
            [this] { dismissController(BtnSignupClose); });
}

void Signup::DoSignup(QObject*) {
    // Turns null when the screen is closed before the reply comes, so the callback can tell and
    // leave.
    QPointer<Signup> self(this);
    WebServices()->Signup(
        SignupEmailTxt->text(), SignupUserNameTxt->text(),
        [self](const QString& reply) {
            if (!self) {
                return;
            }
            const ResultReply result = ResultReply::read(reply);
            // A refused sign-up shows the service's own message, and the entered texts stay for
            // another try.
            if (!result.succeeded) {
                self->ShowAlertMessage(result.message);
                return;
            }
            Log::line("Signup successfull");
            self->ShowAlertMessage(QStringLiteral("Signup successfull. Please chack your email."));
        },
        [](const QString&) {});
}
