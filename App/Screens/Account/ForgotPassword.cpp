/*
 * Sends the entered e-mail address to the service and shows what the reply says; a refusal leaves
 * the screen open for another try.
 */
#include "App/Screens/Account/ForgotPassword.h"

#include "App/Screens/ResultReply.h"

#include <QPointer>

QWidget* ForgotPassword::loadView() {
    return viewFromForm<Ui_ForgotPassword>(*this);
}

void ForgotPassword::viewDidLoad() {
    AppEngine::viewDidLoad();
    applyPlaceholderColour(TxtEmail);
    connect(BtnForgot, &QPushButton::clicked, this, [this] { DoForgot(BtnForgot); });
    connect(BtnForgotClose, &QPushButton::clicked, this,
            [this] { dismissController(BtnForgotClose); });
}

void ForgotPassword::DoForgot(QObject*) {
    // The reply may come after the screen is gone: the guarded pointer is null then, where a
    // captured `this` would dangle.
    QPointer<ForgotPassword> self(this);
    WebServices()->Forgot(
        TxtEmail->text(),
        [self](const QString& reply) {
            if (!self) {
                return;
            }
            const ResultReply result = ResultReply::read(reply);
            if (!result.succeeded) {
                self->ShowAlertMessage(result.message);
                return;
            }
            self->ShowAlertMessage(QStringLiteral("Successfull, Please chack your email."));
            // Tested again, since the screen may be gone by the time the alert returns.
            if (self) {
                self->dismissController(self);
            }
        },
        [](const QString&) {});
}
