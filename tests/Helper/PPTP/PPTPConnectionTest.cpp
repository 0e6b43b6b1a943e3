#include "Helper/VPNConnectionManager/PPTPConnection.h"
#include "Helper/Utils/TrustedProgram.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/files/TrustedFolder.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/pppd/PptpServer.h"
#include "tests/support/pppd/StandInPppdPin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The road through the connection manager, with the stand-in pppd, its
// scenario in the working directory, and pauses recorded instead of slept.
class PPTPConnectionTest : public testing::Test {
protected:
    PPTPConnectionTest() { manager.setPppdPath(trustedStandInPppd()); }

    static VPNRoads roadsWith(std::unique_ptr<VPNRoad> pptp) {
        VPNRoads roads;
        roads.pptp = std::move(pptp);
        return roads;
    }

    void scenario(const std::string& lines) { writeFile(folder / "pppd-scenario", lines); }

    // What the stand-in read and its pid, one map per attempt.
    std::vector<std::map<std::string, std::string>> attempts() const {
        std::vector<std::map<std::string, std::string>> records;
        for (int n = 1; fs::exists(folder / ("pppd-attempt-" + std::to_string(n))); ++n) {
            std::map<std::string, std::string> record;
            std::istringstream lines(readFile(folder / ("pppd-attempt-" + std::to_string(n))));
            std::string line;
            while (std::getline(lines, line)) {
                const auto tab = line.find('\t');
                record[line.substr(0, tab)] = line.substr(tab + 1);
            }
            records.push_back(record);
        }
        return records;
    }

    void expectNoPppdLeft() const {
        for (const auto& record : attempts()) {
            const pid_t pid = std::stoi(record.at("pid"));
            EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "pppd " << pid << " remains";
        }
    }

    bool configExists() const { return fs::exists(folder / "ppp_cfg"); }

    TestFolder folder;
    PPPDConfigUtils utils{folder.path().string()};
    std::vector<milliseconds> pauses;
    CapturedLog log;
    PPTPConnection::Pause recordPause = [this](milliseconds pause, Cancellation&) {
        pauses.push_back(pause);
    };
    VPNConnectionManager manager{
        roadsWith(std::make_unique<PPTPConnection>(utils, trustedStandInPppd(), recordPause))};
};

TEST_F(PPTPConnectionTest, SecondAttemptUpAfterOneTenSecondPauseThenDisconnectEndsIt) {
    scenario("exit\nup\n");

    ASSERT_TRUE(manager.connectToServer(pptpServer()));
    EXPECT_EQ(manager.extStatus(), kavrin::Success);
    EXPECT_EQ(pauses, std::vector<milliseconds>{seconds(10)});
    EXPECT_TRUE(manager.isConnected());
    ASSERT_TRUE(manager.connectedServer());
    EXPECT_EQ(manager.connectedServer()->SerializeAsString(), pptpServer().SerializeAsString());
    ASSERT_EQ(attempts().size(), 2u);
    EXPECT_EQ(kill(std::stoi(attempts()[1].at("pid")), 0), 0) << "the live pppd runs";
    EXPECT_TRUE(configExists());
    EXPECT_TRUE(log.has("PPPD folder: " + fs::path(trustedStandInPppd()).parent_path().string()));
    EXPECT_EQ(log.count("Connection failed. Stop task and try again"), 1u);
    EXPECT_EQ(log.count("Task stopped"), 1u);
    EXPECT_TRUE(log.has("pppd command output: 3 lines logged")) << "the failed attempt";

    EXPECT_TRUE(manager.disconnect());
    EXPECT_EQ(log.count("Output: using channel 42"), 2u) << "once per attempt";
    EXPECT_FALSE(manager.isConnected());
    EXPECT_FALSE(manager.connectedServer());
    EXPECT_FALSE(configExists());
    expectNoPppdLeft();
    EXPECT_TRUE(log.has("PPPD connection openned, waiting"));
    EXPECT_TRUE(log.has("Thread cancelled, disconnecting"));
    EXPECT_TRUE(log.has("Finishing... Task not null"));
    EXPECT_FALSE(log.mentions("s3cret"));
}

// The credentials reach pppd intact through the quoting, and the link-up line
// counts even when it arrives in two pieces.
TEST_F(PPTPConnectionTest, SplitLinkUpLineCountsAndPppdReadsTheCredentialsUnchanged) {
    scenario("split-up\n");
    const std::string login = "al\"ice \\ #1";
    const std::string password = "p\\\"w 'x'\\";

    ASSERT_TRUE(manager.connectToServer(pptpServer("pptp.example.net", login, password)));
    EXPECT_TRUE(pauses.empty());
    ASSERT_EQ(attempts().size(), 1u);
    EXPECT_EQ(attempts()[0].at("name"), login);
    EXPECT_EQ(attempts()[0].at("password"), password);
    EXPECT_EQ(attempts()[0].at("remoteaddress"), "pptp.example.net");

    EXPECT_TRUE(manager.disconnect());
    expectNoPppdLeft();
}

TEST_F(PPTPConnectionTest, FiveFailedAttemptsFailAfterFivePausesWithTheLastAttemptsDetail) {
    struct Case {
        const char* scenario;
        kavrin::ExtStatus expected;
    };
    const Case cases[] = {
        {"exit\n", kavrin::OtherFailed},
        {"auth-failed\n", kavrin::AuthFailed},
        {"exit\nexit\nexit\nexit\nauth-failed\n", kavrin::AuthFailed},
        {"auth-failed\nauth-failed\nauth-failed\nauth-failed\nexit\n", kavrin::OtherFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        for (int n = 1; n <= PPTPConnection::kMaxAttempts; ++n) {
            fs::remove(folder / ("pppd-attempt-" + std::to_string(n)));
        }
        pauses.clear();
        scenario(c.scenario);

        EXPECT_FALSE(manager.connectToServer(pptpServer()));
        EXPECT_EQ(manager.extStatus(), c.expected);
        EXPECT_EQ(pauses, std::vector<milliseconds>(5, seconds(10)));
        EXPECT_EQ(attempts().size(), 5u);
        EXPECT_FALSE(manager.isConnected());
        EXPECT_FALSE(configExists());
        expectNoPppdLeft();
    }
}

// A pppd that never prints and never ends costs each attempt its time limit,
// and a Disconnect sent meanwhile is answered once the Connect has failed.
TEST_F(PPTPConnectionTest, ASilentPppdFailsEveryAttemptAtItsLimitAndDisconnectIsAnswered) {
    scenario("silent\n");
    VPNConnectionManager bounded(roadsWith(std::make_unique<PPTPConnection>(
        utils, trustedStandInPppd(), recordPause, milliseconds(100))));
    bounded.setPppdPath(trustedStandInPppd());

    bool connected = true;
    std::thread connecting([&] { connected = bounded.connectToServer(pptpServer()); });
    // Bounded, so that a stand-in that never starts fails the test, not the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (attempts().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_FALSE(attempts().empty()) << "no pppd was started within 30 seconds";
    EXPECT_TRUE(bounded.disconnect());
    connecting.join();

    EXPECT_FALSE(connected);
    EXPECT_EQ(bounded.extStatus(), kavrin::OtherFailed);
    EXPECT_EQ(attempts().size(), 5u);
    EXPECT_FALSE(bounded.isConnected());
    EXPECT_FALSE(configExists());
    expectNoPppdLeft();
}

// A pppd that cannot work on this system (no PPTP plug-in) ends the Connect
// after its first attempt, with the reason in the log; one that merely failed
// is tried again.
TEST_F(PPTPConnectionTest, APppdWithoutItsPluginEndsTheConnectOnTheFirstAttempt) {
    scenario("no-plugin\n");
    EXPECT_FALSE(manager.connectToServer(pptpServer()));
    EXPECT_EQ(manager.extStatus(), kavrin::OtherFailed);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(attempts().size(), 1u);
    EXPECT_TRUE(log.mentions("Couldn't load plugin PPTP.ppp"));
    EXPECT_TRUE(log.mentions("not trying again: pppd ended with status 2"));
    EXPECT_FALSE(configExists());
    expectNoPppdLeft();
}

// Without a Pathes request, or with a pinned program the helper may not run,
// the Connect fails at once: no attempt could launch one. The stand-in copied
// into /tmp would work, were it not in a folder that others may write.
TEST_F(PPTPConnectionTest, NoRunnablePppdFailsAtOnceWithOtherFailed) {
    const fs::path untrusted = folder / "bin";
    fs::create_directories(untrusted);
    fs::copy_file(trustedStandInPppd(), untrusted / "pppd");
    writeFile(folder / "notes.txt", "not a program");
    const std::optional<std::string> paths[] = {
        std::nullopt,
        (folder / "missing" / "pppd").string(),
        (folder / "notes.txt").string(),
        folder.path().string(),
        (untrusted / "pppd").string(),
    };
    std::size_t failures = 0;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.value_or("<no Pathes request>"));
        VPNConnectionManager fresh(roadsWith(std::make_unique<PPTPConnection>(
            utils, path.value_or(trustedStandInPppd()), recordPause)));
        if (path) {
            fresh.setPppdPath(trustedStandInPppd());
        }
        pauses.clear();

        EXPECT_FALSE(fresh.connectToServer(pptpServer()));
        EXPECT_EQ(fresh.extStatus(), kavrin::OtherFailed);
        EXPECT_TRUE(pauses.empty());
        EXPECT_EQ(log.countContaining("not trying again: pppd could not be started"), ++failures);
        EXPECT_TRUE(attempts().empty());
        EXPECT_FALSE(configExists());
    }
}

TEST_F(PPTPConnectionTest, RefusedOptionFileStartsNoPppd) {
    EXPECT_FALSE(manager.connectToServer(pptpServer("pptp.example.net", "al\nice")));
    EXPECT_EQ(manager.extStatus(), kavrin::OtherFailed);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(attempts().empty());
    EXPECT_FALSE(configExists());
}

// A Connect while connected ends the live pppd before the new one starts.
TEST_F(PPTPConnectionTest, ConnectWhileConnectedReplacesTheLivePppd) {
    scenario("up\n");
    ASSERT_TRUE(manager.connectToServer(pptpServer()));
    const pid_t first = std::stoi(attempts()[0].at("pid"));

    ASSERT_TRUE(manager.connectToServer(pptpServer("pptp.example.net", "bob", "other")));
    EXPECT_TRUE(kill(first, 0) != 0 && errno == ESRCH);
    EXPECT_EQ(attempts().back().at("name"), "bob");
    EXPECT_EQ(manager.connectedServer()->login(), "bob");

    EXPECT_TRUE(manager.disconnect());
    expectNoPppdLeft();
    EXPECT_FALSE(configExists());
}

// Debian's pppd, reached through the application's resource (a link), is a
// program the helper runs; without the PPTP plug-in it ends its first attempt
// at once, and the Connect with it. The link is staged in a root-owned folder,
// so the check holds wherever the build tree lies.
TEST_F(PPTPConnectionTest, DebianPppdThroughTheResourceRunsAndFailsWithoutThePlugin) {
    const TrustedFolder staging;
    const std::string resource = (staging / "pppd").string();
    std::filesystem::copy_symlink(KAVRIN_PPTP_RESOURCE_DIR "/pppd", resource);
    std::string reason;
    ASSERT_TRUE(isTrustedProgram(resource, reason)) << reason;
    VPNConnectionManager debian(
        roadsWith(std::make_unique<PPTPConnection>(utils, resource, recordPause)));
    debian.setPppdPath(resource);

    EXPECT_FALSE(debian.connectToServer(pptpServer()));
    EXPECT_EQ(debian.extStatus(), kavrin::OtherFailed);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(log.mentions("not trying again: pppd ended with status 2"));
    EXPECT_FALSE(log.mentions("Refusing to run"));
    EXPECT_FALSE(configExists());
}

} // namespace
