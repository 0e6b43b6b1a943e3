/*
 * Drives OpenVPNConnection through a VPNConnectionManager, from Connect to Disconnect, with a real
 * child process in place of openvpn. The host name in the request selects how that process
 * behaves: it reports the tunnel, stays silent or exits early. It records its arguments, folder
 * and process id in "invocation", which tells a test whether anything ran and whether it has
 * ended. After a failed or ended connection the tests look for three things: the status given, no
 * "cfg" or "up" left behind, and no process left.
 */
#include "Helper/VPNConnectionManager/OpenVPNConnection.h"
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "tests/Helper/OpenVPN/StandInOpenVPN.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/protocol/SameMessage.h"
#include "tests/support/roads/FailingRoad.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Only the host varies; the port, protocol and credentials are acceptable ones, so a refusal or
// failure comes from the host or from what the test has arranged.
kavrin::Server server(const std::string& dns) {
    kavrin::Server result;
    result.set_id(3);
    result.set_country("nl");
    result.set_name("Amsterdam");
    result.set_dns(dns);
    result.set_port(1194);
    result.set_protocol(kavrin::UDP);
    result.set_login("kavrin-test");
    result.set_password("kavrin-test-password");
    return result;
}

// utils goes in by reference and several managers may share it, so callers declare it before any
// manager built on it and it is destroyed after them.
VPNRoads roadsWith(OpenVPNConfigUtils& utils, OpenVPNConnection::Programs programs,
                   std::chrono::milliseconds startLimit = OpenVPNConnection::kStartLimit) {
    VPNRoads roads;
    roads.pptp = std::make_unique<FailingRoad>();
    roads.l2tp = std::make_unique<FailingRoad>();
    roads.openvpn = std::make_unique<OpenVPNConnection>(utils, std::move(programs), startLimit);
    return roads;
}

// The road with a stand-in openvpn: everything but the real program.
class OpenVPNConnectionTest : public testing::Test {
protected:
    // Members are initialised in the order of their declaration, so root, standIn and utils are
    // ready when manager is built, and standInPrograms() may be called here. The path is set
    // separately because a Connect without it fails, as a test below shows.
    OpenVPNConnectionTest()
        : utils((root / "Kavrin").string()), manager(roadsWith(utils, standInPrograms())) {
        manager.setOvpnPath(standIn.program());
    }

    OpenVPNConnection::Programs standInPrograms() const {
        return {standIn.program(), standIn.folder()};
    }

    // True if even one of the files is left, so expecting false demands that both are gone. A test
    // that needs both present has to check each by itself.
    bool workingFilesExist() const {
        return fs::exists(root / "Kavrin" / "cfg") || fs::exists(root / "Kavrin" / "up");
    }

    CapturedLog log;
    // Must stay above manager, whose construction reads the program and folder from it.
    StandInOpenVPN standIn;
    TestFolder folder;
    const fs::path root = folder.path();
    OpenVPNConfigUtils utils;
    VPNConnectionManager manager;
};

} // namespace

TEST_F(OpenVPNConnectionTest, CompletionSplitAcrossChunksCountsAndDisconnectEndsEverything) {
    const auto request = server("split.test");
    ASSERT_TRUE(manager.connectToServer(request));
    EXPECT_EQ(manager.extStatus(), kavrin::Success);
    ASSERT_TRUE(manager.connectedServer());
    EXPECT_TRUE(kavrin::testing::sameMessage(*manager.connectedServer(), request));
    EXPECT_TRUE(fs::exists(root / "Kavrin" / "cfg"));
    EXPECT_TRUE(fs::exists(root / "Kavrin" / "up"));

    const std::string dir = (root / "Kavrin").string();
    const auto invocation = linesOf(readFile(root / "invocation"));
    // Eight arguments, then the working directory at index 8 and the process id at index 9.
    ASSERT_EQ(invocation.size(), 10u);
    const std::vector<std::string> arguments(invocation.begin(), invocation.begin() + 8);
    // Each script command is a single argument with the path in quotes inside it, because openvpn
    // splits the command into words itself and a folder with a space would otherwise break it.
    EXPECT_EQ(arguments,
              (std::vector<std::string>{
                  "--config", dir + "/cfg", "--cd", dir, "--up",
                  "\"" + standIn.folder() + "/client.up.sh\" -d -f -m -w -ptADGNWradsgnw", "--down",
                  "\"" + standIn.folder() + "/client.down.sh\" -d -f -m -w -ptADGNWradsgnw"}));
    EXPECT_EQ(invocation[8], standIn.folder()) << "runs in the program's folder";
    EXPECT_TRUE(log.has("OpenVPN folder: " + standIn.folder()));

    const pid_t pid = std::stoi(invocation[9]);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(kill(pid, 0), 0) << "openvpn lives on after the Connect";
    EXPECT_TRUE(manager.disconnect());
    EXPECT_FALSE(manager.connectedServer());
    EXPECT_FALSE(manager.clientThread());
    // A process that has ended but was not waited for would still be found, so ESRCH shows that it
    // was reaped as well.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "openvpn ended and reaped";
    EXPECT_FALSE(workingFilesExist());
    // Two chunks, one line in the log: the reader has logged it by the time it was joined.
    EXPECT_EQ(log.count("Output: Initialization Sequence Completed"), 1u);
    EXPECT_TRUE(log.has("VPN connection openned, waiting"));
    EXPECT_TRUE(log.has("Thread cancelled, disconnecting"));
}

// An openvpn that never reports the tunnel (one retrying an unreachable
// server) is stopped at the start limit, and the helper answers again.
TEST_F(OpenVPNConnectionTest, AnOpenVPNThatNeverComesUpIsStoppedAtTheStartLimit) {
    // A second manager on the same utils, with a limit of 100 ms in place of the default so that
    // the test need not wait that long.
    VPNConnectionManager bounded(
        roadsWith(utils, standInPrograms(), std::chrono::milliseconds(100)));
    bounded.setOvpnPath(standIn.program());
    EXPECT_FALSE(bounded.connectToServer(server("silent.test")));
    EXPECT_EQ(bounded.extStatus(), kavrin::OtherFailed);
    EXPECT_FALSE(bounded.isConnected());
    EXPECT_FALSE(workingFilesExist());
    const auto invocation = linesOf(readFile(root / "invocation"));
    ASSERT_EQ(invocation.size(), 10u);
    EXPECT_EQ(kill(std::stoi(invocation[9]), 0), -1);
    EXPECT_EQ(errno, ESRCH) << "openvpn ended and reaped";
    // Disconnecting after a failed Connect is no error.
    EXPECT_TRUE(bounded.disconnect());
}

// The helper's end raises the cancellation: a Connect waiting for the tunnel
// stops openvpn and answers at once instead of at the start limit.
TEST_F(OpenVPNConnectionTest, CancellationEndsTheWaitForTheTunnelAndLeavesNothing) {
    // Starts as true, so only the answer of connectToServer() can turn it to false.
    bool connected = true;
    const auto started = std::chrono::steady_clock::now();
    // connectToServer() blocks until the tunnel is up or has failed, so it needs a thread of its
    // own while this one cancels.
    std::thread connecting([&] { connected = manager.connectToServer(server("silent.test")); });
    // The stand-in records its start before it falls silent.
    while (!fs::exists(root / "invocation") &&
           std::chrono::steady_clock::now() - started < OpenVPNConnection::kStartLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Cancelling only after "invocation" has appeared makes sure a running openvpn is interrupted
    // and not a Connect that has yet to start it. The wait above has a limit, so a program that
    // never starts cannot hang the test there.
    manager.cancellation().cancel();
    // The join has to come before connected and the manager's status are read, since the other
    // thread writes them.
    connecting.join();
    // Counted from before the Connect, so start, cancellation and clean-up together must take less
    // than the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, OpenVPNConnection::kStartLimit);
    EXPECT_FALSE(connected);
    EXPECT_EQ(manager.extStatus(), kavrin::OtherFailed);
    EXPECT_FALSE(workingFilesExist());
    const auto invocation = linesOf(readFile(root / "invocation"));
    ASSERT_EQ(invocation.size(), 10u);
    EXPECT_EQ(kill(std::stoi(invocation[9]), 0), -1);
    EXPECT_EQ(errno, ESRCH) << "openvpn ended and reaped";
}

TEST_F(OpenVPNConnectionTest, EarlyExitAnswersByWhatOpenVPNPrinted) {
    const std::pair<std::string, kavrin::ExtStatus> cases[] = {
        {"auth-failed.test", kavrin::AuthFailed},
        {"auth-failure.test", kavrin::AuthFailed},
        {"unreachable.test", kavrin::OtherFailed},
    };
    // Leaves Success behind as the last status, which each failing Connect below has to replace.
    ASSERT_TRUE(manager.connectToServer(server("split.test")));
    ASSERT_TRUE(manager.disconnect()) << "an earlier Success must not show through";
    for (const auto& [host, status] : cases) {
        // Without this, an output line from the host before could satisfy the search below.
        log.clear();
        EXPECT_FALSE(manager.connectToServer(server(host))) << host;
        EXPECT_EQ(manager.extStatus(), status) << host;
        EXPECT_FALSE(manager.connectedServer()) << host;
        EXPECT_FALSE(manager.isConnected()) << host;
        EXPECT_FALSE(workingFilesExist()) << host;
        const auto lines = log.lines();
        // Looks for a report of the program's output that does not begin with "0 lines", so what
        // it printed before exiting must have been collected.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("openvpn command output: ", 0) == 0 &&
                   line.rfind("openvpn command output: 0 lines", 0) != 0;
        })) << host;
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find('\n') != std::string::npos;
        })) << "one line per log line";
    }
}

TEST_F(OpenVPNConnectionTest, ProgramOrScriptThatMayNotRunFailsBeforeStartingAndRemovesTheFiles) {
    const std::string worldWritable = (root / "openvpn").string();
    fs::copy_file(standIn.program(), worldWritable);
    fs::permissions(worldWritable, fs::perms(0777));
    // The cases are functions because they change files on disk, and each must do so just before
    // its own Connect. They run in this order and build on one another: the second opens
    // client.down.sh to all, the third closes it again before it alters client.dns.sh, and the
    // fourth removes that script.
    const std::function<OpenVPNConnection::Programs()> cases[] = {
        [&] {
            // The scripts are still untouched here, so the mode of the program is the only reason
            // to refuse.
            return OpenVPNConnection::Programs{worldWritable, standIn.folder()};
        },
        [&] {
            fs::permissions(standIn.folder() + "/client.down.sh", fs::perms(0777));
            return standInPrograms();
        },
        [&] {
            fs::permissions(standIn.folder() + "/client.down.sh", fs::perms(0755));
            // Root's and closed to others, but not the script built in.
            std::ofstream(standIn.folder() + "/client.dns.sh", std::ios::app) << "id\n";
            return standInPrograms();
        },
        [&] {
            fs::remove(standIn.folder() + "/client.dns.sh");
            return standInPrograms();
        },
    };
    for (const auto& arrange : cases) {
        VPNConnectionManager refusing(roadsWith(utils, arrange()));
        // The manager gets a good path each time, so a missing one cannot be what makes the
        // Connect fail.
        refusing.setOvpnPath(standIn.program());
        log.clear();
        EXPECT_FALSE(refusing.connectToServer(server("split.test")));
        EXPECT_EQ(refusing.extStatus(), kavrin::OtherFailed);
        EXPECT_FALSE(workingFilesExist());
        // The checks have to come before the start: a program that ran and was stopped would have
        // left this file.
        EXPECT_FALSE(fs::exists(root / "invocation")) << "nothing ran";
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("Failed to start openvpn: ", 0) == 0;
        }));
    }
}

// "cfg" holds the static key: a Connect whose "up" cannot be written leaves
// neither file.
TEST_F(OpenVPNConnectionTest, FailedWriteOfUpLeavesNoConfig) {
    // A folder that is not empty can neither be opened for writing nor be replaced by renaming a
    // file over it, so writing "up" fails for root too.
    fs::create_directories(root / "Kavrin" / "up" / "in-the-way");
    EXPECT_FALSE(manager.connectToServer(server("split.test")));
    EXPECT_EQ(manager.extStatus(), kavrin::OtherFailed);
    // Looks at "cfg" alone, because workingFilesExist() would take the folder named "up" for a
    // leftover.
    EXPECT_FALSE(fs::exists(root / "Kavrin" / "cfg"));
    EXPECT_FALSE(fs::exists(root / "invocation")) << "nothing ran";
}

// Does without the fixture, whose constructor calls setOvpnPath(). The road knows its program
// here, but the manager was given no path, and that alone must make the Connect fail.
TEST(OpenVPNConnectionWithoutPathsTest, FailsWithOtherFailedAndLeavesNoFiles) {
    const TestFolder root;
    const StandInOpenVPN standIn;
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    VPNConnectionManager manager(roadsWith(utils, {standIn.program(), standIn.folder()}));
    EXPECT_FALSE(manager.connectToServer(server("split.test")));
    EXPECT_EQ(manager.extStatus(), kavrin::OtherFailed);
    // The folder exists, since constructing utils created it; is_empty would throw otherwise.
    EXPECT_TRUE(fs::is_empty(root / "Kavrin"));
}

TEST_F(OpenVPNConnectionTest, RefusedHostStartsNothingAndWritesNothing) {
    // The spaces would turn one host into further words on the "remote" line, so the value is
    // refused before any file is written.
    EXPECT_FALSE(manager.connectToServer(server("split.test --up /bin/sh")));
    EXPECT_EQ(manager.extStatus(), kavrin::OtherFailed);
    EXPECT_FALSE(workingFilesExist());
    EXPECT_FALSE(fs::exists(root / "invocation"));
    EXPECT_FALSE(manager.clientThread()) << "no worker for a Connect refused before any attempt";
}
