// The connect button: one Connect or Disconnect at a time through the shared
// XPC client, with the signed-in account as VPN credentials.
#include "App/Screens/Home/Home.h"

#include "App/Screens/RowServer.h"
#include "App/Source/Models/VPN/VPNProtocol.h"
#include "App/Source/XPCConnection/RequestOfType.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Log/Log.h"

#include <QAbstractButton>

namespace {

// Reads every type but CONNECT as a disconnect, so the caller must first check that the reply's
// type matches the request's.
bool replyStatusOk(const kavrin::XPCResponse& response) {
    return response.type() == kavrin::CONNECT ? response.connect().status() == kavrin::OK
                                              : response.disconnect().status() == kavrin::OK;
}

} // namespace

// Shows the busy state first, then either sends a request or fails. Each early failure goes
// through showFailedRequest, which brings the button back and hides the animation.
void Home::MakeConnection(QAbstractButton* sender) {
    const bool reachable = XPCConnection::sharedConnection().connect();
    Log::notice("VPN  %hhd", static_cast<signed char>(reachable));
    // Blocks the other controls while a request is under way; hiding the pressed button prevents a
    // second press.
    enableRootButtons(false);
    sender->hide();
    // Undoes the disabling above for the pressed button: finishRequest only shows it again and
    // would otherwise leave it dead after a reply of the wrong type.
    sender->setEnabled(true);
    ConnectionAnimation->show();
    if (connected_) {
        Log::line("START DISCONNECTING");
        if (!reachable) {
            showFailedRequest(sender, kavrin::DISCONNECT);
            return;
        }
        sendConnectionRequest(sender, requestOfType(kavrin::DISCONNECT));
        return;
    }
    Log::line("START CONNECTING");
    const std::optional<kavrin::Server> server = serverToConnect();
    if (!server) {
        showFailedRequest(sender, kavrin::CONNECT);
        return;
    }
    Log::notice("current protocol is %d", static_cast<int>(server->protocol()));
    // Tested only now, so a missing server or account fails the same way whether or not the helper
    // can be reached.
    if (!reachable) {
        showFailedRequest(sender, kavrin::CONNECT);
        return;
    }
    kavrin::XPCRequest request = requestOfType(kavrin::CONNECT);
    *request.mutable_connect() = *server;
    sendConnectionRequest(sender, request);
}

// Nothing goes out without a stored server, one of the four protocols and a
// signed-in account: the request could not be encoded.
std::optional<kavrin::Server> Home::serverToConnect() const {
    // Taken from the label's text, not from the picker's index; a text that names no protocol
    // stops the request.
    const std::optional<VPNProtocol> protocol = protocolFromLogText(HomeProtocolLbl->text());
    const std::optional<std::string> login = glo()->UserName();
    const std::optional<std::string> password = glo()->Password();
    if (!selectedServer_ || !protocol || !login || !password) {
        return std::nullopt;
    }
    return serverFromRow(*selectedServer_, *protocol, *login, *password);
}

// A reply that will not come leaves the screen as a refused request would,
// without that reply's log line.
void Home::sendConnectionRequest(QAbstractButton* pressed, const kavrin::XPCRequest& request) {
    // Copied out because the callbacks may run after the caller's request object is gone.
    const kavrin::Type type = request.type();
    // A QPointer turns null when its object is deleted, so a reply that arrives after the screen
    // has closed is dropped.
    QPointer<Home> self(this);
    QPointer<QAbstractButton> button(pressed);
    XPCConnection::sharedConnection().sendRequest(
        request,
        [self, button, type](const kavrin::XPCResponse& response) {
            const bool connect = type == kavrin::CONNECT;
            Log::line(connect ? "END CONNECTING" : "END DISCONNECTING");
            if (self.isNull() || button.isNull()) {
                return;
            }
            // A reply of another type says nothing about the tunnel, so only the busy display ends
            // and connected_ keeps its value.
            if (response.type() != type) {
                self->finishRequest(button);
                return;
            }
            if (!replyStatusOk(response)) {
                Log::line(connect ? "NOT CONNECTED" : "NOT DISCONNECTED");
                self->showFailedRequest(button, type);
                return;
            }
            Log::line(connect ? "CONNECTED" : "DISCONNECTED");
            // Changed only after an OK status; a refused or lost request keeps the old value,
            // which the next press uses to choose between connect and disconnect.
            self->connected_ = connect;
            if (connect) {
                self->showConnectedState(button, self->selectedCountry());
            } else {
                self->showDisconnectedState(button);
            }
        },
        [self, button, type] {
            if (self && button) {
                self->showFailedRequest(button, type);
            }
        });
}

// Redraws the state from before the request: a failed CONNECT shows disconnected, and a failed
// DISCONNECT shows connected with the selected server's country.
void Home::showFailedRequest(QAbstractButton* pressed, kavrin::Type type) {
    if (type == kavrin::CONNECT) {
        showDisconnectedState(pressed);
    } else {
        showConnectedState(pressed, selectedCountry());
    }
}

QString Home::selectedCountry() const {
    return selectedServer_ ? QString::fromStdString(selectedServer_->at("country")) : QString();
}
