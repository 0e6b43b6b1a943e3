// The home panel's connect button: Connect and Disconnect through the shared
// XPC client with the screen's own VPN credentials.
#include "App/Screens/MainController.h"
#include "App/Screens/RowServer.h"

#include "App/Resources/AppImages.h"
#include "App/Source/Models/VPN/VPNProtocol.h"
#include "App/Source/XPCConnection/RequestOfType.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Log/Log.h"
#include "TunnelSecrets.h"

#include <QAbstractButton>

namespace {

void showConnectImage(QAbstractButton* button, bool connected) {
    if (button) {
        button->setIcon(AppImages::named(connected ? QStringLiteral("after-connect")
                                                   : QStringLiteral("before-connect")));
    }
}

} // namespace

// Brings connected_ and the button's picture in line with the helper's answer. If the client
// cannot connect, both keep their last values.
void MainController::updateStatus() {
    Log::line("START GETTING STATUS");
    XPCConnection& client = XPCConnection::sharedConnection();
    if (!client.connect()) {
        return;
    }
    QPointer<MainController> self(this);
    client.sendRequest(requestOfType(kavrin::STATUS), [self](const kavrin::XPCResponse& response) {
        Log::line("END GETTING STATUS");
        if (self.isNull() || response.type() != kavrin::STATUS) {
            return;
        }
        // Every status other than CONNECTED counts as disconnected, so the next press would then
        // send CONNECT.
        self->connected_ = response.status().status() == kavrin::CONNECTED;
        showConnectImage(self->BtnConnect, self->connected_);
        Log::line(self->connected_ ? "CONNECTED" : "DISCONNECTED");
    });
}

// Hides the button and shows the animation for the length of one request. Each way out of here
// must reach finishHelperRequest(), directly or through sendHelperRequest(), or the button stays
// hidden.
void MainController::MakeConnection(QAbstractButton* sender) {
    EnableButtons();
    sender->hide();
    ConnectionAnimation->show();
    // The direction comes from the last known state, not from a fresh status request.
    if (connected_) {
        Log::line("START DISCONNECTING");
        sendHelperRequest(sender, requestOfType(kavrin::DISCONNECT), "END DISCONNECTING",
                          [this, sender](const kavrin::XPCResponse& response) {
                              if (response.type() != kavrin::DISCONNECT) {
                                  return;
                              }
                              // Only OK clears connected_. After any other status the connected
                              // picture stays and the next press asks to disconnect again.
                              if (response.disconnect().status() == kavrin::OK) {
                                  connected_ = false;
                                  Log::line("DISCONNECTED");
                                  EnableButtons();
                              } else {
                                  Log::line("NOT DISCONNECTED");
                              }
                              showConnectImage(sender, connected_);
                          });
        return;
    }
    EnableButtons();
    Log::line("START CONNECTING");
    const std::optional<kavrin::Server> server = serverToConnect();
    // No request has gone out yet, so no callback would restore the button; it is done here.
    if (!server) {
        finishHelperRequest(sender);
        return;
    }
    Log::notice("current protocol is %d", static_cast<int>(server->protocol()));
    kavrin::XPCRequest request = requestOfType(kavrin::CONNECT);
    *request.mutable_connect() = *server;
    sendHelperRequest(sender, request, "END CONNECTING",
                      [this, sender](const kavrin::XPCResponse& response) {
                          // A reply of another type changes no state, but the button still comes
                          // back: the wrapper calls finishHelperRequest() after this lambda
                          // returns.
                          if (response.type() != kavrin::CONNECT) {
                              return;
                          }
                          if (response.connect().status() == kavrin::OK) {
                              connected_ = true;
                              Log::line("CONNECTED");
                          } else {
                              Log::line("NOT CONNECTED");
                          }
                          showConnectImage(sender, connected_);
                      });
}

// Nothing goes out without a chosen server and one of the four protocols.
std::optional<kavrin::Server> MainController::serverToConnect() {
    if (!SelectedServer) {
        Log::line("Server not selected");
        return std::nullopt;
    }
    // The label is the source of the protocol, as set by HomeDoChangeProtocol(). Its texts must
    // therefore be ones that protocolFromLogText() knows.
    const std::optional<VPNProtocol> protocol = protocolFromLogText(HomeProtocolLbl->text());
    if (!protocol) {
        Log::notice("Unknown protocol %s", HomeProtocolLbl->text().toUtf8().constData());
        return std::nullopt;
    }
    return serverFromRow(*SelectedServer, *protocol, kVPNUserName, kVPNPassword);
}

// Sends one request and restores the button afterwards, whether a reply comes, none comes or the
// client cannot connect. The reply callback runs only in the first case.
void MainController::sendHelperRequest(QAbstractButton* pressed, const kavrin::XPCRequest& request,
                                       const char* endLine,
                                       std::function<void(const kavrin::XPCResponse&)> reply) {
    XPCConnection& client = XPCConnection::sharedConnection();
    if (!client.connect()) {
        finishHelperRequest(pressed);
        return;
    }
    QPointer<MainController> self(this);
    QPointer<QAbstractButton> button(pressed);
    // A copy of its own, since the callbacks run after this call may have returned.
    const std::string end = endLine;
    client.sendRequest(
        request,
        [self, button, end, reply = std::move(reply)](const kavrin::XPCResponse& response) {
            Log::line(end);
            if (self && button) {
                // The reply goes first, so connected_ and the picture are up to date before the
                // button is shown again.
                reply(response);
                self->finishHelperRequest(button);
            }
        },
        [self, button, end] {
            // Without a reply connected_ keeps its value, as the outcome is unknown.
            Log::line(end + ": no reply");
            if (self && button) {
                self->finishHelperRequest(button);
            }
        });
}

// Undoes what MakeConnection() did to the button and the animation.
void MainController::finishHelperRequest(QAbstractButton* pressed) {
    pressed->show();
    ConnectionAnimation->hide();
    EnableButtons();
}
