#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>

// Hears NetworkManager's VpnStateChanged signals on the thread it lives in.
class VpnStateReceiver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& activePath, uint state, uint reason)>;
    explicit VpnStateReceiver(Handler handler);

public slots:
    void vpnStateChanged(const QDBusMessage& message);

private:
    Handler handler_;
};
