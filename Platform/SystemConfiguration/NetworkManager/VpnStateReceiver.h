#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>

// Hears, on the thread it lives in, NetworkManager's VpnStateChanged signals
// and the bus's word that a watched name lost its owner.
class VpnStateReceiver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& activePath, uint state, uint reason)>;
    VpnStateReceiver(Handler handler, std::function<void()> nameReleased);

public slots:
    void vpnStateChanged(const QDBusMessage& message);
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    Handler handler_;
    std::function<void()> nameReleased_;
};
