/*
 * Runs the connect screen: it asks the helper for the status, connects and disconnects, and shows
 * the outcome. connected_ and currentServer_ are the shared state; replies and the menu's choice
 * change them, and updateConnectButton, setViewEnabled and updateServerInfo then redraw from them.
 * loadView creates the widgets and the menu controller that viewDidLoad and the rest rely on.
 * Requests are answered through callbacks, so each one locks the controls or leaves them locked
 * until its reply, or the news that none will come, arrives.
 */
#include "App/Source/ViewControllers/ConnectViewController.h"

#include "App/Source/ViewControllers/Views/ServiceText.h"

#include "App/Resources/AppImages.h"
#include "App/Source/Credentials/StoredCredentials.h"
#include "App/Source/StartUp/FirstPaint.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "App/Source/ViewControllers/PinCoordsByCountry.h"
#include "App/Source/ViewControllers/Views/CountryFlag.h"
#include "App/Source/XPCConnection/RequestOfType.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Log/Log.h"

#include <QPointer>
#include <QStyle>

namespace {

const QString kStatusConnected = QStringLiteral("Connected to");
const QString kStatusDisconnected = QStringLiteral("Disconnected");

// An empty text counts as missing, so clearing a field has the same effect as never having stored
// a value.
bool isPresent(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

} // namespace

ConnectViewController::ConnectViewController(QObject* parent) : StoryboardViewController(parent) {}

ConnectViewController::~ConnectViewController() = default;

QWidget* ConnectViewController::loadView() {
    auto* root = new QWidget(parentForView());
    setupUi(root);
    menuController = new MenuViewController(this);
    // Needs setupUi to have created pinImage. updatePin later sets the distances through these two
    // constraints.
    pinImageLeading = std::make_unique<EdgeConstraint>(pinImage, EdgeConstraint::Edge::Leading);
    pinImageBottom = std::make_unique<EdgeConstraint>(pinImage, EdgeConstraint::Edge::Bottom);
    mapImage->setPixmap(
        AppImages::pixmapNamed(QStringLiteral("world_map"), root->devicePixelRatioF()));
    pinImage->setPixmap(AppImages::pixmapNamed(QStringLiteral("pin"), root->devicePixelRatioF()));
    menuButton->setIcon(AppImages::named(QStringLiteral("menu")));
    // Half the width makes a square view round: 40 wide gives a radius of 20.
    flagImage->setCornerRadius(flagImage->width() / 2.0);
    connect(menuButton, &QPushButton::clicked, this, &ConnectViewController::menuButtonClicked);
    connect(connectButton, &QPushButton::clicked, this,
            &ConnectViewController::connectButtonClicked);
    return root;
}

void ConnectViewController::viewDidLoad() {
    // textEdited reports only the user's typing, not setText, so filling the fields from the store
    // does not write the values back to it.
    connect(loginField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(loginField); });
    connect(passwordField, &QLineEdit::textEdited, this,
            [this] { controlTextDidChange(passwordField); });
    connected_ = false;
    menuController->setListener(this);
    // The credential store is loaded on first use and the menu asks for its
    // first list as it loads: both once the window is on screen. The fields
    // stay disabled until the status reply.
    FirstPaint::whenPainted(this, [this] {
        fillCredentials();
        menuController->view();
    });
    menuButton->setEnabled(false);

    updateConnectButton(false);
    setViewEnabled(false);
    updateServerInfo();
    // Keeps running until updateStatus has its reply or learns that there is none.
    connectingProgress->startAnimation();
}

// The password comes when the credential store answers, which may be never.
void ConnectViewController::fillCredentials() {
    loginField->setText(StoredCredentials::loadLogin().value_or(QString()));
    // The answer may arrive after this controller is gone; the QPointer is null by then and the
    // callback does nothing.
    QPointer<ConnectViewController> self(this);
    StoredCredentials::loadPassword([self](std::optional<QString> password) {
        const QString text = password.value_or(QString());
        // setText moves the cursor and clears the undo history, so a field that already holds this
        // text is left alone.
        if (self && self->passwordField->text() != text) {
            self->passwordField->setText(text);
        }
    });
}

void ConnectViewController::updateStatus() {
    Log::line("START GETTING STATUS");
    QPointer<ConnectViewController> self(this);
    XPCConnection::sharedConnection().sendRequest(
        requestOfType(kavrin::STATUS),
        [self](const kavrin::XPCResponse& response) {
            Log::line("END GETTING STATUS");
            if (self.isNull()) {
                return;
            }
            if (response.type() == kavrin::STATUS) {
                const kavrin::StatusResponse& status = response.status();
                if (status.status() == kavrin::CONNECTED) {
                    self->connected_ = true;
                    // A connected status without a server keeps the currentServer_ known so far.
                    if (status.has_server()) {
                        self->currentServer_ = ServerInfo::initWithServer(status.server());
                    }
                    // A connected status locks the menu, and with it the choice of another server.
                    self->menuButton->setEnabled(false);
                    Log::line("CONNECTED");
                } else {
                    self->connected_ = false;
                    self->menuButton->setEnabled(true);
                    Log::line("DISCONNECTED");
                }
                self->updateConnectButton(self->connected_);
                self->setViewEnabled(self->connected_);
                self->updateServerInfo();
            }
            // Outside the type check, so a reply of another type still ends the animation, with
            // connected_ and the server unchanged.
            self->connectingProgress->stopAnimation();
        },
        [self] {
            Log::line("END GETTING STATUS: no reply");
            if (self) {
                self->finishStatus();
            }
        });
}

// Ends a status request that got no reply. connected_ keeps its last known value, and the whole
// screen is redrawn from it.
void ConnectViewController::finishStatus() {
    connectingProgress->stopAnimation();
    menuButton->setEnabled(!connected_);
    updateConnectButton(connected_);
    setViewEnabled(true);
    updateServerInfo();
}

void ConnectViewController::menuButtonClicked() {
    QWidget* menu = menuController->view();
    // setParent hides the widget, so show has to come after it. raise then puts the menu above the
    // screen's other widgets.
    menu->setParent(view());
    menu->setGeometry(view()->rect());
    menu->show();
    menu->raise();
    menuController->slideIn();
    // The controls under the menu stay in the window, so they are disabled to keep the keyboard
    // from reaching them.
    setViewEnabled(false);
}

void ConnectViewController::onClose() {
    QWidget* menu = menuController->view();
    // Hidden before it is detached, because a widget without a parent is a window of its own. The
    // menu controller's view is attached again on the next click.
    menu->hide();
    menu->setParent(nullptr);
    setViewEnabled(true);
}

void ConnectViewController::onServerSelected(const ServerInfo& server) {
    // Set before onClose, whose setViewEnabled reads the protocol: choosing a PPTP server must
    // leave the port field disabled when the menu closes.
    currentServer_ = server;
    onClose();
    updateServerInfo();
}

void ConnectViewController::connectButtonClicked() {
    if (connected_) {
        disconnectFromServer();
    } else {
        connectToServer();
    }
}

void ConnectViewController::connectToServer() {
    // setViewEnabled(true) enables the button without looking at the server or the credentials, so
    // both are checked again here.
    if (!currentServer_) {
        Log::line("Server not selected");
        return;
    }
    // Read from the store rather than from the fields; controlTextDidChange has saved the user's
    // edits there.
    const std::optional<QString> login = StoredCredentials::loadLogin();
    const std::optional<QString> password = StoredCredentials::knownPassword();
    if (!isPresent(login) || !isPresent(password)) {
        Log::line("User name or password not stored");
        // With a credential missing this disables the button, until an edit or a later
        // setViewEnabled(true) enables it again.
        checkConnectButtonEnabled();
        return;
    }
    connectingProgress->startAnimation();
    setViewEnabled(false);
    menuButton->setEnabled(false);
    // A Connect may take long (a PPTP one retries); the status says it is under way.
    statusLabel->setText(QStringLiteral("Connecting…"));
    Log::line("START CONNECTING");

    kavrin::XPCRequest request = requestOfType(kavrin::CONNECT);
    kavrin::Server* server = request.mutable_connect();
    *server = currentServer_->toServer();
    // toServer leaves the credentials out, and assigning its result replaces the whole message, so
    // they are added after it.
    server->set_login(login->toStdString());
    server->set_password(password->toStdString());

    QPointer<ConnectViewController> self(this);
    XPCConnection::sharedConnection().sendRequest(
        request,
        [self](const kavrin::XPCResponse& response) {
            Log::line("END CONNECTING");
            if (self.isNull()) {
                return;
            }
            // Stays empty on success, and finishConnecting then shows no alert.
            std::optional<AlertText> alert;
            if (response.type() == kavrin::CONNECT) {
                if (response.connect().status() == kavrin::OK) {
                    // The menu button stays disabled after a success; the failure branch below
                    // enables it so that another server can be picked.
                    self->connected_ = true;
                    Log::line("CONNECTED");
                } else {
                    Log::line("NOT CONNECTED");
                    self->menuButton->setEnabled(true);
                    alert = errorDialogForExtStatus(response.connect().extstatus());
                }
            }
            self->finishConnecting(alert);
        },
        [self] {
            Log::line("END CONNECTING: no reply");
            if (self.isNull()) {
                return;
            }
            self->menuButton->setEnabled(true);
            // No reply is shown to the user as a general connection error, since there is no
            // extended status to read.
            self->finishConnecting(errorDialogForExtStatus(kavrin::OtherFailed));
        });
}

// Common end of a connect attempt. After a failure connected_ is still false, because
// connectToServer is started only while disconnected, so the screen goes back to "Disconnected".
void ConnectViewController::finishConnecting(std::optional<AlertText> alert) {
    connectingProgress->stopAnimation();
    setViewEnabled(true);
    updateConnectButton(connected_);
    updateServerInfo();
    // Comes last, so that the screen behind the alert already shows the outcome.
    if (alert) {
        runModalAlert(view(), *alert);
    }
}

void ConnectViewController::disconnectFromServer() {
    connectingProgress->startAnimation();
    setViewEnabled(false);
    menuButton->setEnabled(false);
    statusLabel->setText(QStringLiteral("Disconnecting…"));
    Log::line("START DISCONNECTING");

    QPointer<ConnectViewController> self(this);
    XPCConnection::sharedConnection().sendRequest(
        requestOfType(kavrin::DISCONNECT),
        [self](const kavrin::XPCResponse& response) {
            Log::line("END DISCONNECTING");
            if (self.isNull()) {
                return;
            }
            if (response.type() == kavrin::DISCONNECT) {
                if (response.disconnect().status() == kavrin::OK) {
                    // Only a confirmed disconnect clears the flag. After a refusal or no reply it
                    // stays set, and updateServerInfo turns "Disconnecting…" back into "Connected
                    // to".
                    self->connected_ = false;
                    Log::line("DISCONNECTED");
                } else {
                    Log::line("NOT DISCONNECTED");
                }
            }
            self->finishDisconnecting();
        },
        [self] {
            Log::line("END DISCONNECTING: no reply");
            if (self) {
                self->finishDisconnecting();
            }
        });
}

// Shared by the reply and the no-reply path, so it draws from connected_ and assumes nothing about
// the outcome.
void ConnectViewController::finishDisconnecting() {
    connectingProgress->stopAnimation();
    setViewEnabled(true);
    updateConnectButton(connected_);
    updateServerInfo();
    menuButton->setEnabled(true);
}

std::optional<AlertText>
ConnectViewController::errorDialogForExtStatus(kavrin::ExtStatus extStatus) {
    switch (extStatus) {
    case kavrin::AuthFailed:
        return AlertText{QStringLiteral("Authorization failed."),
                         QStringLiteral("Please check your username/password and try again.")};
    case kavrin::OtherFailed:
        return AlertText{QStringLiteral("Connection error."),
                         QStringLiteral("Unable to connect to VPN server. Please try again.")};
    case kavrin::Success:
        break;
    }
    // Reached by Success and by a value that no case lists; both mean no alert.
    return std::nullopt;
}

// Saves first and checks afterwards, because checkConnectButtonEnabled reads the store and not the
// fields.
void ConnectViewController::controlTextDidChange(QLineEdit* field) {
    if (field == loginField) {
        StoredCredentials::saveLogin(loginField->text());
    } else if (field == passwordField) {
        StoredCredentials::savePassword(passwordField->text());
    }
    checkConnectButtonEnabled();
}

// All three conditions must hold: a login and a server with an empty password leave the button
// disabled.
void ConnectViewController::checkConnectButtonEnabled() {
    connectButton->setEnabled(isPresent(StoredCredentials::loadLogin()) &&
                              isPresent(StoredCredentials::knownPassword()) &&
                              currentServer_.has_value());
}

// The icon shows what a click will do, not the present state: the disconnect picture appears while
// connected.
void ConnectViewController::updateConnectButton(bool isConnected) {
    connectButton->setIcon(isConnected ? AppImages::disconnectButtonImage()
                                       : AppImages::connectButtonImage());
}

// Reads currentServer_ for the port field, so call it after changing the server. Enabling with an
// L2TP server opens the other controls but keeps the port field disabled.
void ConnectViewController::setViewEnabled(bool enabled) {
    connectButton->setEnabled(enabled);
    loginField->setEnabled(enabled);
    passwordField->setEnabled(enabled);
    portField->setEnabled(hasPortlessProtocol() ? false : enabled);
}

// False while no server is chosen, so the port field then simply follows `enabled`.
bool ConnectViewController::hasPortlessProtocol() const {
    return currentServer_ && (currentServer_->protocol() == VPNProtocol::PPTP ||
                              currentServer_->protocol() == VPNProtocol::L2TP);
}

// Redraws the labels, port, flag and pin from connected_ and currentServer_; call it after either
// changes. The address, protocol and port appear as soon as a server is chosen, the name and flag
// only while connected.
void ConnectViewController::updateServerInfo() {
    const bool showsServer = connected_ && currentServer_.has_value();
    statusLabel->setText(connected_ ? kStatusConnected : kStatusDisconnected);
    statusLabel->setProperty("connected", connected_);
    // Qt does not apply style sheet rules again when a property they select on changes; unpolish
    // and polish force it, so the label takes the look of its new state.
    statusLabel->style()->unpolish(statusLabel);
    statusLabel->style()->polish(statusLabel);
    ServiceText::show(nameLabel, showsServer ? currentServer_->name() : QString());
    ServiceText::show(dnsLabel, currentServer_ ? currentServer_->dns() : QString());
    protocolLabel->setText(currentServer_ ? stringForProtocol(currentServer_->protocol())
                                          : QString());
    // A PPTP or L2TP server shows a blank port even if its record has one; a TCP server with port
    // 443 shows "443".
    if (!currentServer_ || hasPortlessProtocol()) {
        portField->setText(QString());
    } else {
        portField->setText(QString::number(currentServer_->port()));
    }
    if (showsServer) {
        // Removes the previous country's flag at once; a failed download changes nothing, so the
        // old one would otherwise stay.
        flagImage->clear();
        flagImage->show();
        CountryFlag::load(currentServer_->country(), flagImage);
    } else {
        flagImage->hide();
    }
    updatePin();
}

void ConnectViewController::updatePin() {
    if (!connected_ || !currentServer_) {
        pinImage->hide();
        return;
    }
    const QPointF point = PinCoordsByCountry::getPinCoordsForCountry(currentServer_->country());
    // Both coordinates must be above zero: (120, 85) puts the pin 120 from the leading edge and 85
    // from the bottom, while (120, 0) hides it.
    if (point.x() > 0 && point.y() > 0) {
        pinImageLeading->setConstant(point.x());
        pinImageBottom->setConstant(point.y());
        pinImageLeading->apply();
        pinImageBottom->apply();
        // Shown only after both constraints are applied, so it does not appear at its former place
        // first.
        pinImage->show();
        pinImage->raise();
    } else {
        pinImage->hide();
    }
}

// Wording for the screen only: protocolFromLogText does not read "OpenVPN TCP" back, as it expects
// "TCP".
QString ConnectViewController::stringForProtocol(VPNProtocol protocol) {
    switch (protocol) {
    case VPNProtocol::TCP:
        return QStringLiteral("OpenVPN TCP");
    case VPNProtocol::UDP:
        return QStringLiteral("OpenVPN UDP");
    case VPNProtocol::PPTP:
        return QStringLiteral("PPTP");
    case VPNProtocol::L2TP:
        return QStringLiteral("L2TP");
    }
    // Only a value outside the enumeration gets here, and it leaves the label empty.
    return QString();
}

kavrin::Protocol ConnectViewController::VPNProtocolToProtocol(VPNProtocol protocol) {
    return toXpcProtocol(protocol);
}
