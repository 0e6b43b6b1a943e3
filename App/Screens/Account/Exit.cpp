/*
 * Lets the user cancel, which dismisses the screen, or leave, which asks the helper to disconnect
 * before the application ends with code 0.
 */
#include "App/Screens/Account/Exit.h"

#include "App/Screens/Base/ApplicationExit.h"
#include "App/Source/XPCConnection/RequestOfType.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Log/Log.h"

QWidget* Exit::loadView() {
    return viewFromForm<Ui_Exit>(*this);
}

void Exit::viewDidLoad() {
    AppEngine::viewDidLoad();
    connect(BtnExit, &QPushButton::clicked, this, [this] { DoExit(BtnExit); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { DoCancel(BtnCancel); });
}

// The failure callback runs when no reply will come (no connection, the
// helper gone, an undecodable reply): the application ends all the same.
void Exit::DoExit(QObject*) {
    const kavrin::XPCRequest request = requestOfType(kavrin::DISCONNECT);
    XPCConnection& connection = XPCConnection::sharedConnection();
    if (!connection.isConnected()) {
        endApplication(0);
        return;
    }
    // The application ends from the callbacks and not after this call, so that it waits for the
    // helper's answer.
    connection.sendRequest(
        request,
        [](const kavrin::XPCResponse& response) {
            Log::line("END DISCONNECTING");
            // The status is only logged: a helper that answers with a failure, or with a reply of
            // another type, does not keep the application open.
            if (response.type() == kavrin::DISCONNECT) {
                Log::line(response.disconnect().status() == kavrin::OK ? "DISCONNECTED"
                                                                       : "NOT DISCONNECTED");
            }
            endApplication(0);
        },
        [] { endApplication(0); });
}

void Exit::DoCancel(QObject* sender) {
    dismissController(sender);
}
