// An authorised client names the packaged program through /proc/<P>/cwd,
// where P is a process whose working folder is first the program's real
// folder and then, between Pathes and Connect, a tmpfs in P's own mount
// namespace holding a planted program (and copies of the genuine scripts) at
// the same path. /proc/<P>/cwd's text still reads as the real folder; only the
// kernel's link leads into the tmpfs. The helper must never run what was
// planted. (P is made by the test as root; an attacker gets a root-owned
// /proc/<P> with a user namespace and a set-uid program.)
#include "Shared/Protocol/MessageCodec.h"
#include "tests/Helper/Channel/PolkitServedHelper.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TrustedFolder.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/openvpn/StandInOpenVPNPin.h"
#include "tests/support/pppd/PptpServer.h"
#include "tests/support/pppd/StandInPppdPin.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// P: a shell in a mount namespace of its own whose working folder is
// `folder`; swap() mounts a tmpfs over `folder` (seen by P only), fills it
// from `planted` and enters it. Both steps are acknowledged on its output.
class CwdSwapper {
public:
    CwdSwapper(const fs::path& folder, const fs::path& planted) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            execlp("unshare", "unshare", "--mount", "--propagation", "private", "sh", "-c",
                   "cd \"$0\" && echo ready && read go && mount -t tmpfs tmpfs \"$0\" && "
                   "cp -p \"$1\"/* \"$0\"/ && cd \"$0\" && echo swapped && read end",
                   folder.c_str(), planted.c_str(), nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
    }
    ~CwdSwapper() {
        close(input_);
        close(output_);
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    bool ready() { return readLine() == "ready"; }
    bool swap() { return write(input_, "go\n", 3) == 3 && readLine() == "swapped"; }

private:
    std::string readLine() {
        std::string line;
        char c = 0;
        while (read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

kavrin::XPCRequest pathes(const std::string& openvpn, const std::string& pppd) {
    kavrin::XPCRequest request = ChannelPeer::request(kavrin::PATHES);
    request.mutable_pathes()->set_ovpnpath(openvpn);
    request.mutable_pathes()->set_pppdpath(pppd);
    return request;
}

kavrin::XPCRequest connect(const kavrin::Server& server) {
    kavrin::XPCRequest request = ChannelPeer::request(kavrin::CONNECT);
    *request.mutable_connect() = server;
    return request;
}

// The probe's answers, one per request: a response, or nothing for "no reply".
std::vector<std::optional<kavrin::XPCResponse>> answers(const std::string& output) {
    std::vector<std::optional<kavrin::XPCResponse>> decoded;
    std::istringstream lines(output);
    std::string word, hex;
    while (lines >> word) {
        if (word == "no") {
            lines >> word;
            decoded.emplace_back();
        } else if (lines >> hex) {
            kavrin::XPCResponse response;
            std::string error;
            if (kavrin::protocol::parse(fromHex(hex), response, error)) {
                decoded.emplace_back(response);
            }
        }
    }
    return decoded;
}

struct Road {
    const char* name;
    std::string pin;
    kavrin::Server server;
    // What the planted program prints to count as up.
    const char* upLine;
};

class ProgramSwapTest : public PolkitServedHelperTest<::testing::TestWithParam<int>> {
protected:
    ProgramSwapTest() : PolkitServedHelperTest(KAVRIN_STANDIN_PINNED_HELPER_EXECUTABLE) {}
    const fs::path workingFolder = fs::path(helper.homeDirectory()) / ".local/share/Kavrin";
};

TEST_P(ProgramSwapTest, TheHelperRunsItsPinnedProgramNeverOnePlantedBehindProc) {
    kavrin::Server openvpnServer = pptpServer("split.test");
    openvpnServer.set_protocol(kavrin::UDP);
    const Road roads[] = {
        {"pppd", trustedStandInPppd(), pptpServer(), "pptp_wait_input: Address added"},
        {"openvpn", trustedStandInOpenVPN(), openvpnServer, "Initialization Sequence Completed"},
    };
    const Road& road = roads[GetParam()];
    SCOPED_TRACE(road.name);
    const TrustedFolder scratch;
    const fs::path marker = scratch / "planted-ran";
    const fs::path planted = scratch / "planted";
    fs::create_directory(planted);
    fs::permissions(planted, fs::perms(0755));
    const fs::path pinFolder = fs::path(road.pin).parent_path();
    for (const auto& entry : fs::directory_iterator(pinFolder)) {
        if (entry.path().extension() == ".sh") { // the genuine scripts, whose digests match
            fs::copy_file(entry.path(), planted / entry.path().filename());
        }
    }
    writeFile(planted / road.name, "#!/bin/sh\nid -u > " + marker.string() + "\necho '" +
                                       road.upLine + "'\nexec sleep 600\n");
    fs::permissions(planted / road.name, fs::perms(0755));

    CwdSwapper swapper(pinFolder, planted);
    ASSERT_TRUE(swapper.ready());
    const std::string throughProc = "/proc/" + std::to_string(swapper.pid()) + "/cwd/" + road.name;
    const std::string openvpn =
        road.name == std::string("openvpn") ? throughProc : trustedStandInOpenVPN();
    const std::string pppd = road.name == std::string("pppd") ? throughProc : trustedStandInPppd();
    const std::string socket = helper.socketPath();

    const auto granted = answers(
        probeAs(PolkitServedHelper::kGrantedUser, socket,
                {pathes(trustedStandInOpenVPN(), trustedStandInPppd()), pathes(openvpn, pppd)}));
    ASSERT_EQ(granted.size(), 2u);
    ASSERT_TRUE(granted[0] && granted[1]);
    EXPECT_EQ(granted[0]->pathes().status(), kavrin::OK);
    EXPECT_EQ(granted[1]->pathes().status(), kavrin::FAIL) << "a path through /proc";

    ASSERT_TRUE(swapper.swap());
    const auto refused = answers(probeAs(PolkitServedHelper::kOtherUser, socket,
                                         {pathes(openvpn, pppd), connect(road.server)}));
    EXPECT_EQ(refused.size(), 2u);
    for (const auto& answer : refused) {
        EXPECT_FALSE(answer) << "an unauthorised user was answered";
    }

    const auto connected =
        answers(probeAs(PolkitServedHelper::kGrantedUser, socket, {connect(road.server)}));
    ASSERT_EQ(connected.size(), 1u);
    ASSERT_TRUE(connected[0]);
    EXPECT_FALSE(fs::exists(marker))
        << "the planted " << road.name << " ran as uid " << readFile(marker);
    EXPECT_EQ(connected[0]->connect().status(), kavrin::OK);
    // What ran is the pinned stand-in, and openvpn got the helper's own scripts.
    if (road.name == std::string("pppd")) {
        EXPECT_TRUE(fs::exists(workingFolder / "pppd-attempt-1"));
    } else {
        const auto invocation = linesOf(readFile(workingFolder.parent_path() / "invocation"));
        ASSERT_GE(invocation.size(), 6u);
        EXPECT_EQ(invocation[5], "\"" + (workingFolder / "ovpn/client.up.sh").string() +
                                     "\" -d -f -m -w -ptADGNWradsgnw");
    }
    answers(probeAs(PolkitServedHelper::kGrantedUser, socket,
                    {ChannelPeer::request(kavrin::DISCONNECT)}));
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgramSwapTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "PPTP" : "OpenVPN"; });

} // namespace
