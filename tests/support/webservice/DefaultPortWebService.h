#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The development web service on the port of the default build settings
// (127.0.0.1:8765), which RestService::sharedService talks to. Test programs
// that use it run in a network namespace of their own (kavrin_test_runner's
// OWN_NETWORK), so no other test run can hold the port or answer there.
class DefaultPortWebService {
public:
    static constexpr int kPort = 8765;

    DefaultPortWebService(); // throws when the service does not come up
    ~DefaultPortWebService();

    // Switches the service's failure scenario ("normal", "server-error", ...)
    // and forgets the requests seen so far.
    void setScenario(const QString& name);
    // Every protocol list becomes `count` made-up servers (0: the fixture's).
    void setGeneratedServers(int count);
    // The paths of the API requests since the scenario was last set.
    QStringList requestedPaths();
    // The next server list reply waits until releaseHeldLists().
    void holdNextList();
    void releaseHeldLists();
    // How many server list replies wait now.
    int heldLists();

private:
    QByteArray exchange(const QString& path, const QByteArray* postBody);

    QProcess process_;
};
