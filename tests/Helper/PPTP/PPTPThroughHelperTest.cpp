// A PPTP Connect through the real helper over its socket, with the stand-in
// pppd as the program the Pathes request names. The helper's 10-second pause
// cannot be shortened in the real executable, so only Connects that end on
// their first attempt are run here.
#include "Platform/Xpc/XpcClientConnection.h"
#include "Platform/Xpc/XpcDictionary.h"
#include "Shared/Protocol/MessageCodec.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/openvpn/SignedHelperClient.h"
#include "tests/support/openvpn/StandInOpenVPNPin.h"
#include "tests/support/pppd/PptpServer.h"
#include "tests/support/pppd/StandInPppdPin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

kavrin::XPCRequest request(kavrin::Type type) {
    kavrin::XPCRequest request;
    request.set_type(type);
    return request;
}

TEST(PPTPThroughHelper, ConnectStatusDisconnect) {
    HelperProcess helper(KAVRIN_STANDIN_PINNED_HELPER_EXECUTABLE);
    ASSERT_TRUE(helper.start());
    SignedHelperClient client(helper.socketPath());
    const fs::path workingDirectory = fs::path(helper.homeDirectory()) / ".local/share/Kavrin";

    auto pathes = request(kavrin::PATHES);
    pathes.mutable_pathes()->set_ovpnpath(trustedStandInOpenVPN());
    pathes.mutable_pathes()->set_pppdpath(trustedStandInPppd());
    const auto pathesReply = client.send(pathes);
    ASSERT_TRUE(pathesReply);
    EXPECT_EQ(pathesReply->pathes().status(), kavrin::OK);

    // Programs other than the pinned one are refused and leave the paths as
    // they were: the Connect below runs the stand-in, not them.
    for (const char* program : {"/usr/bin/rm", "/usr/bin/xargs"}) {
        auto refused = pathes;
        refused.mutable_pathes()->set_pppdpath(program);
        const auto reply = client.send(refused);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->pathes().status(), kavrin::FAIL) << program;
    }

    auto connect = request(kavrin::CONNECT);
    *connect.mutable_connect() = pptpServer("pptp.example.net", "alice", "pa\"ss\\word");
    const kavrin::Server& server = connect.connect();
    const auto connectReply = client.send(connect);
    ASSERT_TRUE(connectReply);
    EXPECT_EQ(connectReply->connect().status(), kavrin::OK);
    EXPECT_EQ(connectReply->connect().extstatus(), kavrin::Success);
    EXPECT_TRUE(fs::exists(workingDirectory / "ppp_cfg"));

    const auto statusReply = client.send(request(kavrin::STATUS));
    ASSERT_TRUE(statusReply);
    EXPECT_EQ(statusReply->status().status(), kavrin::CONNECTED);
    kavrin::Server withoutCredentials = server;
    withoutCredentials.set_login("");
    withoutCredentials.set_password("");
    EXPECT_EQ(statusReply->status().server().SerializeAsString(),
              withoutCredentials.SerializeAsString());

    std::ifstream record(workingDirectory / "pppd-attempt-1");
    std::string key;
    pid_t pppd = 0;
    ASSERT_TRUE(record >> key >> pppd) << "the stand-in did not run";
    EXPECT_EQ(kill(pppd, 0), 0);

    const auto disconnectReply = client.send(request(kavrin::DISCONNECT));
    ASSERT_TRUE(disconnectReply);
    EXPECT_EQ(disconnectReply->disconnect().status(), kavrin::OK);
    EXPECT_FALSE(fs::exists(workingDirectory / "ppp_cfg"));
    EXPECT_TRUE(kill(pppd, 0) != 0 && errno == ESRCH);
    EXPECT_TRUE(helper.waitForLine("Finishing... Task not null"));
    EXPECT_EQ(helper.countLines("pa\"ss"), 0u);
}

// Without the PPTP plug-in pppd cannot work on this system: the helper
// answers after the first attempt instead of five with their pauses.
TEST(PPTPThroughHelper, APppdWithoutItsPluginFailsTheConnectOnTheFirstAttempt) {
    HelperProcess helper(KAVRIN_STANDIN_PINNED_HELPER_EXECUTABLE);
    ASSERT_TRUE(helper.start());
    SignedHelperClient client(helper.socketPath());
    const fs::path workingDirectory = fs::path(helper.homeDirectory()) / ".local/share/Kavrin";
    fs::create_directories(workingDirectory);
    std::ofstream(workingDirectory / "pppd-scenario") << "no-plugin\n";

    auto pathes = request(kavrin::PATHES);
    pathes.mutable_pathes()->set_ovpnpath(trustedStandInOpenVPN());
    pathes.mutable_pathes()->set_pppdpath(trustedStandInPppd());
    ASSERT_TRUE(client.send(pathes));

    auto connect = request(kavrin::CONNECT);
    *connect.mutable_connect() = pptpServer();
    const auto reply = client.send(connect);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->connect().status(), kavrin::FAIL);
    EXPECT_EQ(reply->connect().extstatus(), kavrin::OtherFailed);
    EXPECT_TRUE(helper.waitForLine("not trying again: pppd ended with status 2"));
    EXPECT_EQ(helper.countLines("Connection failed. Stop task and try again"), 0u);
    EXPECT_FALSE(fs::exists(workingDirectory / "pppd-attempt-2"));
    EXPECT_FALSE(fs::exists(workingDirectory / "ppp_cfg"));
}

// SIGTERM while a Connect waits, for the link or in the pause after a failed
// attempt: the helper ends well within the stop timeout of its unit (30 s),
// leaving neither "ppp_cfg" (it holds the password) nor a pppd. Waits on no
// clock: the deadline only bounds a helper that does not end.
TEST(PPTPThroughHelper, SigtermDuringAConnectEndsTheHelperAtOnceAndLeavesNothing) {
    constexpr auto kUnitStopTimeout = std::chrono::seconds(30);
    struct Case {
        const char* scenario;
        const char* waitingLine;
    };
    const Case cases[] = {
        {"stalled\n", "Output: using channel"},
        {"exit\n", "Task stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        HelperProcess helper(KAVRIN_STANDIN_PINNED_HELPER_EXECUTABLE);
        const fs::path workingDirectory = fs::path(helper.homeDirectory()) / ".local/share/Kavrin";
        ASSERT_TRUE(helper.start());
        std::ofstream(workingDirectory / "pppd-scenario") << c.scenario;
        SignedHelperClient client(helper.socketPath());
        auto pathes = request(kavrin::PATHES);
        pathes.mutable_pathes()->set_ovpnpath(trustedStandInOpenVPN());
        pathes.mutable_pathes()->set_pppdpath(trustedStandInPppd());
        ASSERT_TRUE(client.send(pathes));

        auto connect = request(kavrin::CONNECT);
        *connect.mutable_connect() = pptpServer();
        std::thread connecting([&client, &connect] { client.send(connect); });
        // pppd has recorded its attempt before it says anything.
        EXPECT_TRUE(helper.waitForLine(c.waitingLine));
        EXPECT_TRUE(fs::exists(workingDirectory / "pppd-attempt-1"));
        std::ifstream record(workingDirectory / "pppd-attempt-1");
        std::string key;
        pid_t pppd = 0;
        record >> key >> pppd;

        const auto signalled = std::chrono::steady_clock::now();
        const int status = helper.stop();
        const auto took = std::chrono::steady_clock::now() - signalled;
        connecting.join();
        EXPECT_LT(took, kUnitStopTimeout);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_FALSE(fs::exists(workingDirectory / "ppp_cfg"));
        EXPECT_TRUE(kill(pppd, 0) != 0 && errno == ESRCH) << "pppd " << pppd << " remains";
    }
}

} // namespace
