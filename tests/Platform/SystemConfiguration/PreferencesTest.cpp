/*
 * Tests preferences sessions against a file in a temporary folder, with a scripted backend in
 * place of a real network system. Services are built from stacked interfaces and added to the
 * current set; they live in their session until commitChanges writes them, and applyChanges then
 * hands the committed state to the backend. Each open() gives a separate session on the same file,
 * which is how the tests show persistence, locking and staleness. Failed calls leave their reason
 * in SCError(), so it is read straight after the call it belongs to.
 */
#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCNetworkSet.h"
#include "Platform/SystemConfiguration/SCPreferences.h"
#include "Platform/SystemConfiguration/SCSchema.h"
#include "Platform/SystemConfiguration/ScriptedConnectionBackend.h"
#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// True once a flock of this process waits for another's: the kernel lists
// waiting locks in /proc/locks as "-> FLOCK ... <pid> ...".
bool aLockOfOursWaits() {
    std::ifstream locks("/proc/locks");
    // The spaces keep process 12 from matching a line about process 123.
    const std::string ours = " " + std::to_string(getpid()) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(ours) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class PreferencesTest : public testing::Test {
protected:
    // The lib folder is not made here, so the first commit has to cope with its absence.
    void SetUp() override { system = {(root / "lib" / "preferences.json").string(), backend}; }

    std::shared_ptr<SCPreferences> open() {
        auto preferences = SCPreferences::create("Test", system);
        EXPECT_TRUE(preferences);
        return preferences;
    }

    // Stacks L2TP on IPv4 and PPP on L2TP, makes a service of the top interface and puts it in the
    // current set. Nothing is committed: the caller decides whether the service reaches the file.
    static SCNetworkService addL2TPService(const std::shared_ptr<SCPreferences>& preferences,
                                           const std::string& name) {
        const auto l2tp = SCNetworkInterface::createWithInterface(SCNetworkInterface::ipv4(),
                                                                  kSCNetworkInterfaceTypeL2TP);
        const auto ppp = SCNetworkInterface::createWithInterface(*l2tp, kSCNetworkInterfaceTypePPP);
        auto service = SCNetworkService::create(preferences, *ppp);
        EXPECT_TRUE(service);
        EXPECT_TRUE(service->setName(name));
        EXPECT_TRUE(service->establishDefaultConfiguration());
        EXPECT_TRUE(SCNetworkSet::copyCurrent(preferences)->addService(*service));
        return *service;
    }

    // Must stay before root, which is initialised from its path; members are initialised in the
    // order they are declared.
    TestFolder folder;
    const fs::path root = folder.path();
    std::shared_ptr<ScriptedConnectionBackend> backend =
        std::make_shared<ScriptedConnectionBackend>();
    NetworkSystem system;
};

TEST_F(PreferencesTest, CommittedServiceWithItsEntitiesReadsBackInANewSession) {
    auto preferences = open();
    SCNetworkService service = addL2TPService(preferences, "Kavrin");
    auto interface = service.getInterface();
    ASSERT_TRUE(interface);
    // The layers are listed from the bottom up.
    EXPECT_EQ(interface->layers(),
              (std::vector<std::string>{kSCNetworkInterfaceTypeIPv4, kSCNetworkInterfaceTypeL2TP,
                                        kSCNetworkInterfaceTypePPP}));
    const nlohmann::json ppp = {{kSCPropNetPPPAuthName, "alice"}};
    const nlohmann::json ipsec = {{kSCPropNetIPSecSharedSecret, service.serviceID() + ".SS"}};
    ASSERT_TRUE(interface->setConfiguration(ppp));
    ASSERT_TRUE(interface->setExtendedConfiguration(kSCEntNetIPSec, ipsec));
    // Establishing the defaults again keeps what was set.
    ASSERT_TRUE(service.establishDefaultConfiguration());
    auto ipv4 = service.copyProtocol(kSCNetworkProtocolTypeIPv4);
    ASSERT_TRUE(ipv4);
    ASSERT_TRUE(ipv4->setConfiguration({{kSCPropNetOverridePrimary, 1}}));
    ASSERT_TRUE(preferences->commitChanges());

    // A new session can know only what was written to the file, so every value below has made the
    // trip through it.
    auto reread = open();
    const auto services = SCNetworkSet::copyCurrent(reread)->copyServices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].serviceID(), service.serviceID());
    EXPECT_EQ(services[0].getName(), "Kavrin");
    EXPECT_TRUE(services[0].getEnabled());
    EXPECT_EQ(services[0].getInterface()->configuration(), ppp);
    EXPECT_EQ(services[0].getInterface()->extendedConfiguration(kSCEntNetIPSec), ipsec);
    EXPECT_EQ(services[0].copyProtocol(kSCNetworkProtocolTypeIPv4)->configuration(),
              (nlohmann::json{{kSCPropNetOverridePrimary, 1}}));

    struct stat info {};
    ASSERT_EQ(stat(system.preferencesPath.c_str(), &info), 0);
    // The mask keeps all the permission bits, so the mode must be exactly 0600: the configuration
    // can carry secrets, and only the owner may read it.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(PreferencesTest, EveryServiceGetsANewIdentifierAndRemovalLeavesTheSet) {
    auto preferences = open();
    SCNetworkService first = addL2TPService(preferences, "Kavrin");
    // The same name again, on purpose: a service is told apart by its identifier, not by its name.
    SCNetworkService second = addL2TPService(preferences, "Kavrin");
    EXPECT_NE(first.serviceID(), second.serviceID());

    // Removing the service also takes it out of the set, with no separate call on the set.
    ASSERT_TRUE(first.remove());
    const auto services = SCNetworkSet::copyCurrent(preferences)->copyServices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].serviceID(), second.serviceID());
    // The object outlives its entry, so later calls on it must fail with a reason and not bring
    // the entry back.
    EXPECT_FALSE(first.getName());
    EXPECT_EQ(SCError(), kSCStatusNoKey);
    EXPECT_FALSE(first.remove());
    // The second service was already added by the helper, and a set holds a service once.
    EXPECT_FALSE(SCNetworkSet::copyCurrent(preferences)->addService(second));
    EXPECT_EQ(SCError(), kSCStatusKeyExists);
}

TEST_F(PreferencesTest, OnlyL2TPOnIPv4AndPPPOnL2TPLayer) {
    const SCNetworkInterface ipv4 = SCNetworkInterface::ipv4();
    const auto l2tp = SCNetworkInterface::createWithInterface(ipv4, kSCNetworkInterfaceTypeL2TP);
    ASSERT_TRUE(l2tp);
    // PPP without the L2TP layer between, L2TP on top of itself, and a type that is not supported.
    const struct {
        SCNetworkInterface base;
        const char* type;
    } refused[] = {
        {ipv4, kSCNetworkInterfaceTypePPP}, {*l2tp, kSCNetworkInterfaceTypeL2TP}, {ipv4, "Bond"}};
    for (const auto& [base, type] : refused) {
        EXPECT_FALSE(SCNetworkInterface::createWithInterface(base, type)) << type;
        EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
    }
    // A service needs the PPP interface on top.
    EXPECT_FALSE(SCNetworkService::create(open(), *l2tp));
    // An interface that belongs to no service has no configuration to set.
    auto unbound = SCNetworkInterface::createWithInterface(*l2tp, kSCNetworkInterfaceTypePPP);
    EXPECT_FALSE(unbound->setConfiguration(nlohmann::json::object()));
}

TEST_F(PreferencesTest, ASecondSessionWaitsForTheLock) {
    auto holder = open();
    ASSERT_TRUE(holder->lock());
    auto waiter = open();
    std::atomic<bool> locked{false};
    std::thread second([&] {
        EXPECT_TRUE(waiter->lock());
        locked = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the kernel shows the second session blocked. Without this, the check that it has
    // no lock could pass merely because its thread had not started; the deadline keeps a failure
    // from hanging the test.
    while (!aLockOfOursWaits() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(aLockOfOursWaits()) << "the second session did not wait for the lock";
    EXPECT_FALSE(locked);
    // Has to come before the join, as the second thread cannot finish while this session holds the
    // lock.
    ASSERT_TRUE(holder->unlock());
    second.join();
    EXPECT_TRUE(locked);
    // Taken on the other thread and released on this one: the lock belongs to the session, not to
    // the thread.
    EXPECT_TRUE(waiter->unlock());
    EXPECT_FALSE(waiter->unlock());
    EXPECT_EQ(SCError(), kSCStatusNeedLock);
}

TEST_F(PreferencesTest, StaleSessionCannotLockOrCommitUntilSynchronized) {
    // Both sessions are opened before the writer commits, so this one is left with an outdated
    // view of the file.
    auto stale = open();
    auto writer = open();
    addL2TPService(writer, "Other");
    ASSERT_TRUE(writer->commitChanges());

    addL2TPService(stale, "Lost");
    // Refused, because writing this session's copy would wipe out the service the other one has
    // just committed.
    EXPECT_FALSE(stale->commitChanges());
    EXPECT_EQ(SCError(), kSCStatusStale);
    EXPECT_FALSE(stale->lock());
    EXPECT_EQ(SCError(), kSCStatusStale);

    // Takes over the file's state and drops the session's own uncommitted changes: only "Other" is
    // left, and locking works again.
    stale->synchronize();
    const auto services = SCNetworkSet::copyCurrent(stale)->copyServices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].getName(), "Other");
    EXPECT_TRUE(stale->lock());
}

TEST_F(PreferencesTest, ApplyHandsOnlyCommittedPreferencesToTheBackend) {
    auto preferences = open();
    addL2TPService(preferences, "Committed");
    ASSERT_TRUE(preferences->commitChanges());
    // Added after the commit, so it exists in this session alone when the changes are applied.
    addL2TPService(preferences, "Pending");
    ASSERT_TRUE(preferences->applyChanges());

    const auto applied = backend->appliedPreferences();
    ASSERT_EQ(applied.size(), 1u);
    const nlohmann::json& services = applied[0]["NetworkServices"];
    ASSERT_EQ(services.size(), 1u);
    // Services are keyed by their generated identifiers, so the single entry is reached by
    // position.
    EXPECT_EQ(services.begin().value()[kSCPropUserDefinedName], "Committed");
}

} // namespace
