#include "Platform/SystemConfiguration/NetworkManager/VpnStateReceiver.h"

VpnStateReceiver::VpnStateReceiver(Handler handler) : handler_(std::move(handler)) {}

void VpnStateReceiver::vpnStateChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 2) {
        handler_(message.path(), arguments[0].toUInt(), arguments[1].toUInt());
    }
}
