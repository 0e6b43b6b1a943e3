/*
 * Plays the part of NetworkManager on D-Bus that handles connections, and prints each call as one
 * line of JSON on stdout. handleMessage passes a call to serve(), which prints it, updates the map
 * from uuid to object path and builds the reply. Activating and deactivating also queue
 * VpnStateChanged signals, which emitState sends from the event loop. The outcome given to the
 * constructor decides how an activation ends.
 */
#include "tests/support/networkmanager/FakeNetworkManager.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Settings = QMap<QString, QVariantMap>;
using StringMap = QMap<QString, QString>;

const QString kSettingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");

// Nested maps arrive as a QDBusArgument still to be unpacked and are read as string to string.
// Lists and booleans keep their type; anything else becomes text, so the number 5 is printed as
// "5".
nlohmann::json toJson(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        nlohmann::json object = nlohmann::json::object();
        const StringMap map = qdbus_cast<StringMap>(value.value<QDBusArgument>());
        for (auto it = map.begin(); it != map.end(); ++it) {
            object[it.key().toStdString()] = it.value().toStdString();
        }
        return object;
    }
    if (value.typeId() == QMetaType::QStringList) {
        nlohmann::json array = nlohmann::json::array();
        for (const QString& item : value.toStringList()) {
            array.push_back(item.toStdString());
        }
        return array;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    return value.toString().toStdString();
}

// Unpacks the settings argument, a map of groups that each map keys to values, into nested JSON
// such as {"connection": {"uuid": "..."}}. A group without entries does not appear in the result.
nlohmann::json settingsJson(const QVariant& argument) {
    const Settings settings = qdbus_cast<Settings>(argument.value<QDBusArgument>());
    nlohmann::json json = nlohmann::json::object();
    for (auto group = settings.begin(); group != settings.end(); ++group) {
        for (auto entry = group.value().begin(); entry != group.value().end(); ++entry) {
            json[group.key().toStdString()][entry.key().toStdString()] = toJson(entry.value());
        }
    }
    return json;
}

void print(const nlohmann::json& line) {
    std::printf("%s\n", line.dump().c_str());
    // Flushed for each line, so that a reader at the other end of a pipe sees the call at once.
    std::fflush(stdout);
}

} // namespace

FakeNetworkManager::FakeNetworkManager(QString outcome) : outcome_(std::move(outcome)) {
    qDBusRegisterMetaType<StringMap>();
    qDBusRegisterMetaType<Settings>();
}

QString FakeNetworkManager::introspect(const QString&) const {
    return {};
}

bool FakeNetworkManager::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
    // The reply goes out before control returns to the event loop, and the signals queued by
    // serve() therefore follow it. Returning true tells QtDBus that the message was handled, even
    // when the reply is an error.
    connection.send(serve(message, connection));
    return true;
}

QDBusMessage FakeNetworkManager::serve(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    nlohmann::json line = {{"member", member.toStdString()},
                           {"path", message.path().toStdString()}};

    if (member == "GetConnectionByUuid" && message.interface() == kSettingsInterface) {
        print(line);
        const QString uuid = arguments.value(0).toString();
        if (!pathsByUuid_.contains(uuid)) {
            return message.createErrorReply(
                "org.freedesktop.NetworkManager.Settings.InvalidConnection", "No such connection");
        }
        return message.createReply(QVariant::fromValue(QDBusObjectPath(pathsByUuid_[uuid])));
    }
    // An update is printed and acknowledged, but the uuid map stays as it is.
    if (member == "AddConnectionUnsaved" || member == "UpdateUnsaved") {
        line["settings"] = settingsJson(arguments.value(0));
        print(line);
        if (member == "UpdateUnsaved") {
            return message.createReply();
        }
        // The number goes up with each added connection, so the path of a deleted one is not given
        // out again.
        const QString path =
            QStringLiteral("/org/freedesktop/NetworkManager/Settings/%1").arg(nextConnection_++);
        // The uuid is taken from the JSON just built, so the settings must carry a "uuid" in their
        // "connection" group; a missing one is null there and does not convert to a string.
        pathsByUuid_[QString::fromStdString(line["settings"]["connection"]["uuid"])] = path;
        return message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
    }
    if (member == "Delete") {
        print(line);
        // Delete is called on the connection's own object, so the path of the message is looked up
        // among the values of the map.
        for (auto it = pathsByUuid_.begin(); it != pathsByUuid_.end(); ++it) {
            if (it.value() == message.path()) {
                pathsByUuid_.erase(it);
                return message.createReply();
            }
        }
        return message.createErrorReply("org.freedesktop.NetworkManager.Settings.InvalidConnection",
                                        "No such connection");
    }
    if (member == "ActivateConnection") {
        line["connection"] = arguments.value(0).value<QDBusObjectPath>().path().toStdString();
        print(line);
        const QString active = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/%1")
                                   .arg(nextActivation_++);
        // States of NetworkManager's VPN connections: 3 connect, 5 activated,
        // 6 failed; reason 1 none, 10 login failed.
        if (outcome_ == "connect" || outcome_ == "login-failure") {
            const bool up = outcome_ == "connect";
            // Queued rather than emitted here, because the caller learns the path of the active
            // connection from the reply. "login-failure" then sends (3, 1) and (6, 10). Any other
            // outcome sends no signal, and the activation stays without a result.
            QTimer::singleShot(0, [this, connection, active, up] {
                emitState(connection, active, 3, 1);
                emitState(connection, active, up ? 5 : 6, up ? 1 : 10);
            });
        }
        return message.createReply(QVariant::fromValue(QDBusObjectPath(active)));
    }
    if (member == "DeactivateConnection") {
        const QString active = arguments.value(0).value<QDBusObjectPath>().path();
        line["active"] = active.toStdString();
        print(line);
        // 7 disconnected, reason 2 user disconnected.
        QTimer::singleShot(0, [this, connection, active] { emitState(connection, active, 7, 2); });
        return message.createReply();
    }
    // Unknown calls are printed too, so they show up in the output as well as failing for the
    // caller.
    print(line);
    return message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", member);
}

void FakeNetworkManager::emitState(const QDBusConnection& connection, const QString& activePath,
                                   uint state, uint reason) {
    QDBusMessage signal = QDBusMessage::createSignal(
        activePath, "org.freedesktop.NetworkManager.VPN.Connection", "VpnStateChanged");
    // The receiver gets the two numbers in this order, both as unsigned integers.
    signal << state << reason;
    QDBusConnection(connection).send(signal);
}
