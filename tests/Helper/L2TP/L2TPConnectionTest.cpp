/*
 * Drives the L2TP road through VPNConnectionManager, with scripted connection states in place of a
 * real network and with preferences and keychain kept in a temporary directory. A test queues
 * scripts for the coming starts and stops, connects or disconnects, then checks the manager's
 * answer, the log and what was stored. The stored service and keychain items are linked by the
 * service id. Scripts must be queued before the call that uses them.
 */
#include "Helper/VPNConnectionManager/L2TPConnection.h"

#include "Helper/MessageProcessor/MessageProcessor.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/SystemConfiguration/SCNetworkSet.h"
#include "Platform/SystemConfiguration/SCSchema.h"
#include "Platform/SystemConfiguration/ScriptedConnectionBackend.h"
#include "TunnelSecrets.h"
#include "tests/Helper/L2TP/L2TPTestSupport.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Script = ScriptedConnectionBackend::Script;

// A script lists the states the backend reports in turn, each with an optional last cause. These
// two are the ordinary rise and the ordinary fall.
const Script kComesUp = {{kSCNetworkConnectionConnecting, {}}, {kSCNetworkConnectionConnected, {}}};
const Script kGoesDown = {{kSCNetworkConnectionDisconnecting, {}},
                          {kSCNetworkConnectionDisconnected, {}}};

class L2TPConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root);
        makeManager(5s, 5s);
    }
    // A test may end connected, so a stop is scripted first for disconnect to follow. The manager
    // goes before the directory that holds its files.
    void TearDown() override {
        if (manager->isConnected()) {
            backend->scriptStop(kGoesDown);
            manager->disconnect();
        }
        manager.reset();
        fs::remove_all(root);
    }

    // Replaces the manager with one using the given bounds. The two bounds limit the wait for a
    // start and for a stop, so tests of silent systems pass short ones.
    void makeManager(std::chrono::milliseconds startBound, std::chrono::milliseconds stopBound) {
        VPNRoads roads;
        roads.l2tp = std::make_unique<L2TPConnection>(
            L2TPConnection::Environment{system, keychainPath(), startBound, stopBound});
        manager = std::make_unique<VPNConnectionManager>(std::move(roads));
    }

    std::string keychainPath() const { return (root / "System.keychain").string(); }

    // Opens the preferences afresh on each call, so the tests see what was saved and not objects
    // that the manager holds.
    std::vector<SCNetworkService> services() const {
        const auto preferences = SCPreferences::create("Test", system);
        return SCNetworkSet::copyCurrent(preferences)->copyServices();
    }

    std::vector<KeychainItem> items() const { return keychainItems(Keychain(keychainPath())); }

    // Looks for the secret in the three places it could leak to: the log lines, the preferences
    // file and the options of each start so far.
    void expectPreSharedKeyNowhereButTheKeychain() const {
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find(kL2TPSharedSecret), std::string::npos) << line;
        }
        EXPECT_EQ(readFile(system.preferencesPath).find(kL2TPSharedSecret), std::string::npos);
        for (const nlohmann::json& options : backend->startOptions()) {
            EXPECT_EQ(options.dump().find(kL2TPSharedSecret), std::string::npos);
        }
    }

    const fs::path root =
        fs::temp_directory_path() / ("l2tp-road-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Shared with system, so a test can script and inspect the same backend that the manager's
    // connections use. It is declared first because the initialiser of system takes it.
    std::shared_ptr<ScriptedConnectionBackend> backend =
        std::make_shared<ScriptedConnectionBackend>();
    NetworkSystem system{(root / "preferences.json").string(), backend};
    std::unique_ptr<VPNConnectionManager> manager;
    CapturedLog log;
};

TEST_F(L2TPConnectionTest, FirstConnectCreatesOneServiceWithItsSettingsAndBothItems) {
    backend->scriptStart(kComesUp);
    const kavrin::Server server = makeL2TPServer("alice", "wonderland");
    ASSERT_TRUE(manager->connectToServer(server));
    EXPECT_EQ(manager->extStatus(), kavrin::Success);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_TRUE(log.has("Connection established with status: Connected"));

    const auto all = services();
    ASSERT_EQ(all.size(), 1u);
    const SCNetworkService& service = all[0];
    // The id ties the records together: the PPP password field holds the id itself and the IPSec
    // secret field holds it with ".SS" added. These are the service names of the two keychain
    // items, so neither secret stands in the settings.
    const std::string id = service.serviceID();
    EXPECT_EQ(service.getName(), "Kavrin");
    EXPECT_TRUE(service.getEnabled());
    const nlohmann::json ppp = {
        {kSCPropNetPPPAuthName, "alice"},
        {kSCPropNetPPPAuthPassword, id},
        {kSCPropNetPPPAuthPasswordEncryption, kSCValNetPPPAuthPasswordEncryptionKeychain},
        {kSCPropNetPPPCommRemoteAddress, "de.vpn.example"}};
    EXPECT_EQ(service.getInterface()->configuration(), ppp);
    EXPECT_EQ(
        service.getInterface()->extendedConfiguration(kSCEntNetIPSec),
        (nlohmann::json{
            {kSCPropNetIPSecAuthenticationMethod, kSCValNetIPSecAuthenticationMethodSharedSecret},
            {kSCPropNetIPSecSharedSecretEncryption, kSCValNetIPSecSharedSecretEncryptionKeychain},
            {kSCPropNetIPSecSharedSecret, id + ".SS"}}));
    EXPECT_EQ(service.copyProtocol(kSCNetworkProtocolTypeIPv4)->configuration(),
              (nlohmann::json{{kSCPropNetIPv4ConfigMethod, kSCValNetIPv4ConfigMethodPPP},
                              {kSCPropNetOverridePrimary, 1}}));
    // One start was made, and its options equal the stored PPP settings.
    EXPECT_EQ(backend->startOptions(), std::vector<nlohmann::json>{ppp});

    const auto stored = items();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].attributes,
              (KeychainItemAttributes{"Kavrin", "alice", id, "VPN Password"}));
    EXPECT_EQ(stored[0].secret, "wonderland");
    EXPECT_EQ(stored[1].attributes,
              (KeychainItemAttributes{"Kavrin", "", id + ".SS", "VPN Shared Secret"}));
    EXPECT_EQ(stored[1].secret, kL2TPSharedSecret);
    EXPECT_EQ(stored[1].access.description, "Kavrin");
    expectPreSharedKeyNowhereButTheKeychain();
}

TEST_F(L2TPConnectionTest, DisconnectKeepsServiceAndItemsAndTheNextConnectReplacesThem) {
    // Scripts are used in the order queued, so the second kComesUp serves the reconnect after the
    // stop.
    backend->scriptStart(kComesUp);
    backend->scriptStop(kGoesDown);
    backend->scriptStart(kComesUp);
    ASSERT_TRUE(manager->connectToServer(makeL2TPServer("alice", "one")));
    const std::string firstID = services().at(0).serviceID();
    const auto firstItems = items();

    ASSERT_TRUE(manager->disconnect());
    EXPECT_TRUE(log.has("Disconnecting..."));
    EXPECT_TRUE(log.has("Connection stopped with status: Disconnected"));
    EXPECT_FALSE(manager->connectedServer());
    ASSERT_EQ(services().size(), 1u);
    EXPECT_EQ(services()[0].serviceID(), firstID);
    EXPECT_EQ(items().size(), 2u);

    ASSERT_TRUE(manager->connectToServer(makeL2TPServer("bob", "two")));
    EXPECT_TRUE(log.has("Removed existing service: " + firstID));
    const auto all = services();
    ASSERT_EQ(all.size(), 1u);
    const std::string secondID = all[0].serviceID();
    // The service is removed and created anew, which gives it another id. The keychain items are
    // handled differently: the same refs are kept and their attributes rewritten to point to the
    // new id.
    EXPECT_NE(secondID, firstID);

    const auto updated = items();
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0].ref, firstItems[0].ref);
    EXPECT_EQ(updated[0].attributes,
              (KeychainItemAttributes{"Kavrin", "bob", secondID, "VPN Password"}));
    EXPECT_EQ(updated[0].secret, "two");
    EXPECT_EQ(updated[1].ref, firstItems[1].ref);
    EXPECT_EQ(updated[1].attributes.service, secondID + ".SS");
    expectPreSharedKeyNowhereButTheKeychain();
}

TEST_F(L2TPConnectionTest, FailedStartAnswersByThePPPLastCause) {
    // Last causes 19 and 0 after Connecting give AuthFailed, and 5 gives OtherFailed. A start that
    // reports Disconnected or Invalid without a Connecting state before it gives OtherFailed too.
    const struct {
        Script script;
        kavrin::ExtStatus expected;
    } cases[] = {
        {{{kSCNetworkConnectionConnecting, {}}, {kSCNetworkConnectionDisconnected, 19}},
         kavrin::AuthFailed},
        {{{kSCNetworkConnectionConnecting, {}}, {kSCNetworkConnectionDisconnected, 0}},
         kavrin::AuthFailed},
        {{{kSCNetworkConnectionConnecting, {}}, {kSCNetworkConnectionDisconnected, 5}},
         kavrin::OtherFailed},
        {{{kSCNetworkConnectionDisconnected, {}}}, kavrin::OtherFailed},
        {{{kSCNetworkConnectionInvalid, {}}}, kavrin::OtherFailed},
    };
    for (const auto& c : cases) {
        backend->scriptStart(c.script);
        // Cleared in each round so that the status line checked below cannot come from an earlier
        // case.
        log.clear();
        EXPECT_FALSE(manager->connectToServer(makeL2TPServer("alice", "wrong")));
        EXPECT_EQ(manager->extStatus(), c.expected) << log.lines().back();
        EXPECT_FALSE(manager->connectedServer());
        EXPECT_FALSE(manager->isConnected());
        EXPECT_TRUE(log.has("Connection established with status: Disconnected"));
        // Service and items stay for the next attempt to replace.
        EXPECT_EQ(services().size(), 1u);
        EXPECT_EQ(items().size(), 2u);
    }
}

TEST_F(L2TPConnectionTest, FailureWhileLockedReleasesTheLock) {
    fs::create_directories(root);
    // The damaged keychain makes the connect fail at the item step, after the preferences lock has
    // been taken.
    std::ofstream(keychainPath()) << "{ damaged";
    EXPECT_FALSE(manager->connectToServer(makeL2TPServer("alice", "one")));
    EXPECT_EQ(manager->extStatus(), kavrin::OtherFailed);
    EXPECT_TRUE(log.has("Failed to create keychain item"));

    const int fd = open((system.preferencesPath + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file, so this new descriptor would conflict with a lock still
    // held inside this same process. LOCK_NB turns that into a failure instead of a hang, and the
    // close drops the test's own lock before the next connect needs it.
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);

    fs::remove(keychainPath());
    backend->scriptStart(kComesUp);
    EXPECT_TRUE(manager->connectToServer(makeL2TPServer("alice", "one")));
    EXPECT_EQ(services().size(), 1u);
}

// The values reach NetworkManager's settings and its plug-in's configuration
// lines: refused as in our own files, before anything is configured.
TEST_F(L2TPConnectionTest, RefusedValueConfiguresNothing) {
    struct Case {
        std::string dns, login, password, field, reason;
    };
    const std::string character = "holds a character";
    const std::string plugin = "is not a value the L2TP plug-in takes";
    // The explicit lengths 6 and 3 keep the zero byte inside the strings; without them "al\0ice"
    // would end at "al". The 254 and 256 character values are one over the longest accepted below.
    const Case cases[] = {
        {"de.vpn.example\nrequire-mschap", "alice", "pw", "dns", character},
        {"de vpn.example", "alice", "pw", "dns", character},
        {"de.vpn.example", "al\nice", "pw", "login", character},
        {"de.vpn.example", std::string("al\0ice", 6), "pw", "login", character},
        {"de.vpn.example", "alice", "p\rw", "password", character},
        {"de.vpn.example", "alice", std::string("p\0w", 3), "password", character},
        // What the plug-in refuses as gateway, and what pppd would cut.
        {"de_vpn.example", "alice", "pw", "dns", plugin},
        {"[2001:db8::1]", "alice", "pw", "dns", plugin},
        {std::string(254, 'a'), "alice", "pw", "dns", plugin},
        {"de.vpn.example", std::string(256, 'a'), "pw", "login", plugin},
        {"de.vpn.example", "alice", std::string(100 * 1024, 'p'), "password", plugin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        log.clear();
        kavrin::Server server = makeL2TPServer(c.login, c.password);
        server.set_dns(c.dns);
        // A successful start is scripted although none should happen, so a value wrongly let
        // through would connect and be caught by the checks.
        backend->scriptStart(kComesUp);
        EXPECT_FALSE(manager->connectToServer(server));
        EXPECT_EQ(manager->extStatus(), kavrin::OtherFailed);
        // Empty services, items and start options together show that the refusal comes before the
        // first write.
        EXPECT_TRUE(services().empty());
        EXPECT_TRUE(items().empty());
        EXPECT_TRUE(backend->startOptions().empty());
        EXPECT_TRUE(log.mentions("the server's " + c.field + " " + c.reason));
    }
    // The longest values that fit still configure the service.
    const std::string label(63, 'a');
    kavrin::Server longest = makeL2TPServer(std::string(255, 'l'), std::string(255, 'p'));
    // Three labels of 63, three dots and a last label of 61 make 189 + 3 + 61 = 253 characters.
    longest.set_dns(label + "." + label + "." + label + "." + std::string(61, 'b'));
    ASSERT_EQ(longest.dns().size(), 253u);
    backend->scriptStart(kComesUp);
    EXPECT_TRUE(manager->connectToServer(longest));
    EXPECT_EQ(services().size(), 1u);
}

TEST_F(L2TPConnectionTest, StopThatEndsConnectedFailsAndStatusAnswersDisconnectedWithServer) {
    backend->scriptStart(kComesUp);
    // The stop is begun but the connection comes back as Connected, so the disconnect must be
    // answered with FAIL.
    backend->scriptStop(
        {{kSCNetworkConnectionDisconnecting, {}}, {kSCNetworkConnectionConnected, {}}});
    const kavrin::Server server = makeL2TPServer("alice", "one");
    MessageProcessor processor(*manager);
    kavrin::XPCRequest connect;
    connect.set_type(kavrin::CONNECT);
    *connect.mutable_connect() = server;
    ASSERT_EQ(processor.processRequest(connect).connect().status(), kavrin::OK);

    kavrin::XPCRequest disconnect;
    disconnect.set_type(kavrin::DISCONNECT);
    EXPECT_EQ(processor.processRequest(disconnect).disconnect().status(), kavrin::FAIL);
    EXPECT_TRUE(log.has("Status connected, it's very weird"));

    kavrin::XPCRequest status;
    status.set_type(kavrin::STATUS);
    const kavrin::XPCResponse answer = processor.processRequest(status);
    // After the failed stop the status reads DISCONNECTED yet still carries the server. Its
    // address is filled in, while the login is present but empty.
    EXPECT_EQ(answer.status().status(), kavrin::DISCONNECTED);
    ASSERT_TRUE(answer.status().has_server());
    EXPECT_FALSE(answer.status().server().dns().empty());
    EXPECT_TRUE(answer.status().server().has_login());
    EXPECT_EQ(answer.status().server().login(), "");
}

TEST_F(L2TPConnectionTest, SilentSystemEndsEachWaitAtItsBound) {
    // Short bounds keep the test quick; with the 5 seconds of SetUp each silent wait would last
    // that long.
    makeManager(200ms, 200ms);
    // A start that never ends is given up and stopped.
    backend->scriptStart({{kSCNetworkConnectionConnecting, {}}});
    EXPECT_FALSE(manager->connectToServer(makeL2TPServer("alice", "one")));
    EXPECT_EQ(manager->extStatus(), kavrin::OtherFailed);
    // The one stop so far is the road's own, made when it gave up the start. The disconnect below
    // makes it two.
    EXPECT_EQ(backend->stopCount(), 1);

    // A stop that never ends answers a failed Disconnect.
    backend->scriptStart(kComesUp);
    ASSERT_TRUE(manager->connectToServer(makeL2TPServer("alice", "one")));
    // No stop script is queued, so the wait runs into its bound. The server stays recorded as
    // connected because the stop was never confirmed.
    EXPECT_FALSE(manager->disconnect());
    EXPECT_EQ(backend->stopCount(), 2);
    EXPECT_TRUE(manager->connectedServer());
}

// The helper's end raises the cancellation: a start the system says nothing
// more about is stopped at once instead of at its bound.
TEST_F(L2TPConnectionTest, CancellationEndsTheStartWaitAndStopsTheConnection) {
    // The bounds are far longer than the cancellation should take, so a finish in less than 60
    // seconds cannot come from a bound running out.
    makeManager(60s, 60s);
    backend->scriptStart({{kSCNetworkConnectionConnecting, {}}});
    bool connected = true;
    const auto started = std::chrono::steady_clock::now();
    // connectToServer blocks until the start is decided, so it needs a thread of its own. Its
    // result is read only after the join.
    std::thread connecting(
        [&] { connected = manager->connectToServer(makeL2TPServer("alice", "one")); });
    // Recorded start options show that the start has reached the backend. Cancelling sooner could
    // end the attempt before there was a connection to stop.
    while (backend->startOptions().empty()) {
        std::this_thread::sleep_for(5ms);
    }
    manager->cancellation().cancel();
    connecting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    EXPECT_FALSE(connected);
    EXPECT_EQ(manager->extStatus(), kavrin::OtherFailed);
    EXPECT_EQ(backend->stopCount(), 1);
    EXPECT_TRUE(log.has("The helper is ending, stopping the connection"));
}

} // namespace
