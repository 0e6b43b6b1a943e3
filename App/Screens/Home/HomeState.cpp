// What the home screen shows of the tunnel: the connect button's image, the
// title, the address label and which buttons may be pressed.
#include "App/Screens/Home/Home.h"

#include "App/Resources/AppImages.h"
#include "App/Source/HelperChain.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"
#include "App/Source/XPCConnection/RequestOfType.h"
#include "App/Source/XPCConnection/XPCConnection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

namespace {

void showCountry(QLabel* label, const QString& country, const QColor& colour) {
    ServiceText::show(label, country);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QString publicAddressCountry(const Global& glo) {
    const std::shared_ptr<IP> ip = glo.ip();
    return ip ? QString::fromStdString(ip->country().value_or(std::string())) : QString();
}

} // namespace

// The same chain as at launch; a failed step is only logged, and the address
// label then keeps its text.
void Home::runHelperCheck() {
    HelperChain* chain = HelperChain::sharedChain();
    if (chain == nullptr) {
        return;
    }
    QPointer<Home> self(this);
    chain->run(
        [self] {
            if (self) {
                self->askHelperStatus();
            }
        },
        [](HelperChainFailure) {});
}

// A tunnel left up by an earlier run shows as connected; otherwise the
// address label gets the country of the public address.
void Home::askHelperStatus() {
    const kavrin::XPCRequest request = requestOfType(kavrin::STATUS);
    QPointer<Home> self(this);
    const auto showAddress = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) {
                self->showPublicAddress();
            }
        });
    };
    XPCConnection::sharedConnection().sendRequest(
        request,
        [self, showAddress](const kavrin::XPCResponse& response) {
            if (self.isNull()) {
                return;
            }
            if (response.type() != kavrin::STATUS ||
                response.status().status() != kavrin::CONNECTED) {
                showAddress();
                return;
            }
            self->connected_ = true;
            const QString country =
                response.status().has_server()
                    ? QString::fromStdString(response.status().server().country())
                    : self->selectedCountry();
            self->showConnectedState(self->BtnConnect, country);
        },
        showAddress);
}

void Home::showPublicAddress() {
    showCountry(HomeConIPLbl, publicAddressCountry(*glo()), QColor(255, 0, 0));
}

void Home::enableRootButtons(bool enabled) {
    for (QAbstractButton* button :
         view()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        button->setEnabled(enabled);
    }
    for (QComboBox* picker : view()->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
        picker->setEnabled(enabled);
    }
}

// The buttons are set before the connect button, which ends enabled.
void Home::showConnectedState(QAbstractButton* pressed, const QString& country) {
    pressed->setIcon(AppImages::named(QStringLiteral("after-connect")));
    HomeConTitleLbl->setText(QStringLiteral("Click 1 to Disconnect"));
    showCountry(HomeConIPLbl, country, QColor(0, 255, 0));
    enableRootButtons(false);
    BtnConnect->setEnabled(true);
    finishRequest(pressed);
}

void Home::showDisconnectedState(QAbstractButton* pressed) {
    pressed->setIcon(AppImages::named(QStringLiteral("before-connect")));
    HomeConTitleLbl->setText(QStringLiteral("Click 1 to Connect"));
    showPublicAddress();
    enableRootButtons(true);
    BtnConnect->setEnabled(true);
    finishRequest(pressed);
}

void Home::finishRequest(QAbstractButton* pressed) {
    pressed->show();
    ConnectionAnimation->hide();
}
