/*
 * Checks two D-Bus signals and forwards them to the callbacks given at construction, which run
 * inside the slot call.
 */
#include "Platform/SystemConfiguration/NetworkManager/VpnStateReceiver.h"

VpnStateReceiver::VpnStateReceiver(Handler handler, std::function<void()> nameReleased)
    : handler_(std::move(handler)), nameReleased_(std::move(nameReleased)) {}

void VpnStateReceiver::vpnStateChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 2) {
        handler_(message.path(), arguments[0].toUInt(), arguments[1].toUInt());
    }
}

void VpnStateReceiver::nameOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    // An empty new owner means the name was given up; a new owner is ignored.
    if (newOwner.isEmpty()) {
        nameReleased_();
    }
}
