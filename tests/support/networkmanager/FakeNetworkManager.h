#pragma once

#include <QDBusVirtualObject>
#include <QMap>
#include <QString>

// Answers the NetworkManager calls of the L2TP backend (profiles added,
// found, updated and deleted; activation) under
// /org/freedesktop/NetworkManager and prints each call as one JSON line on
// standard output. An activation then plays the chosen outcome as
// VpnStateChanged signals: "connect" (connect, activated), "login-failure"
// (connect, failed for a failed login) or "silent" (nothing).
class FakeNetworkManager : public QDBusVirtualObject {
public:
    explicit FakeNetworkManager(QString outcome);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage serve(const QDBusMessage& message, const QDBusConnection& connection);
    void emitState(const QDBusConnection& connection, const QString& activePath, uint state,
                   uint reason);

    const QString outcome_;
    QMap<QString, QString> pathsByUuid_;
    int nextConnection_ = 1;
    int nextActivation_ = 1;
};
