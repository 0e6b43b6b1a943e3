/*
 * Runs the fake as a process of its own: it joins the bus given by address, puts up the object
 * tree and then the name, and answers calls from the event loop.
 */
#include "tests/support/networkmanager/FakeNetworkManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <cstdio>

// Usage: kavrin_fake_networkmanager <bus address> <outcome>
// Prints "ready" once it owns NetworkManager's name on that bus.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <bus address> <outcome>\n", argv[0]);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(argv[1]), "fake");
    FakeNetworkManager manager(QString::fromUtf8(argv[2]));
    // The object goes up before the name, so a caller that waited for the name finds the paths
    // already served.
    if (!bus.registerVirtualObject("/org/freedesktop/NetworkManager", &manager,
                                   QDBusConnection::SubPath) ||
        !bus.registerService("org.freedesktop.NetworkManager")) {
        std::fprintf(stderr, "cannot serve on the bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Standard output to a pipe is buffered in full, so without the flush a waiting parent would
    // not see the line.
    std::fflush(stdout);
    return application.exec();
}
