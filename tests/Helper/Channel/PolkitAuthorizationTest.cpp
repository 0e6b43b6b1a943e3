// With a real polkitd on a private system bus, a user that a rules file
// grants the helper's action is served; another user is refused before any
// of its requests is read, and its requests change nothing.
#include "ChannelSettings.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/helper/HelperProcess.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kGrantedUser = 65534; // "nobody", named in the rules file
constexpr uid_t kOtherUser = 65533;
constexpr char kPolkitd[] = "/usr/lib/polkit-1/polkitd";

// `output`, when given, becomes the program's standard output.
pid_t spawn(const std::vector<std::string>& words, const std::string& busAddress, int output = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
        }
        setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// dbus-daemon prints its address once it listens; polkitd that finds no bus
// to connect to ends at once.
bool waitUntilListening(int output) {
    std::string printed;
    char c = 0;
    while (printed.find('\n') == std::string::npos && read(output, &c, 1) == 1) {
        printed += c;
    }
    return !printed.empty() && printed.back() == '\n';
}

// Forgets a child that has ended.
bool running(pid_t& pid) {
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        return true;
    }
    pid = -1;
    return false;
}

// Lets the probes' users through every folder from `root` up to the helper's test root.
void openToOthers(const fs::path& root, const HelperProcess& helper) {
    for (fs::path folder = root; folder != "/"; folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms(0755));
        if (folder == fs::path(helper.homeDirectory()).parent_path()) {
            break;
        }
    }
}

// A private system bus in `root` with `extra` in its configuration; its pid,
// -1 when it did not come up.
pid_t startBus(const fs::path& root, const std::string& extra, std::string& address) {
    std::ofstream(root / "bus.conf")
        << "<busconfig><type>system</type><listen>unix:path=" << (root / "bus").string()
        << "</listen><auth>EXTERNAL</auth>" << extra
        << "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
           "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    address = "unix:path=" + (root / "bus").string();
    int printed[2];
    if (pipe2(printed, O_CLOEXEC) != 0) {
        return -1;
    }
    pid_t bus = spawn({"dbus-daemon", "--nofork", "--print-address=1",
                       "--config-file=" + (root / "bus.conf").string()},
                      address, printed[1]);
    close(printed[1]);
    if (!waitUntilListening(printed[0])) {
        kill(bus, SIGTERM);
        waitpid(bus, nullptr, 0);
        bus = -1;
    }
    close(printed[0]);
    return bus;
}

bool polkitOwnsItsName(const std::string& busAddress) {
    const std::string command = "dbus-send --bus=" + busAddress +
                                " --print-reply --dest=org.freedesktop.DBus / "
                                "org.freedesktop.DBus.NameHasOwner "
                                "string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true";
    return std::system(command.c_str()) == 0;
}

class PolkitAuthorizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0 || !fs::exists(kPolkitd)) {
            GTEST_SKIP() << "a private polkitd needs root and Debian's polkitd";
        }
        root = fs::path(helper.homeDirectory()).parent_path() / "polkit";
        fs::create_directories(root / "rules");
        fs::create_directories(root / "actions");
        fs::copy_file(KAVRIN_POLICY_FILE, root / "actions/org.kavrin.Kavrin.policy");
        std::ofstream(root / "rules/50-test.rules")
            << "polkit.addRule(function(action, subject) {\n"
               "  if (action.id == \"org.kavrin.Kavrin.control-vpn\" && subject.user == "
               "\"nobody\") return polkit.Result.YES;\n});\n";
        openToOthers(root, helper);
        fs::permissions(root / "rules/50-test.rules", fs::perms(0644));
        bus = startBus(root, "", address);
        ASSERT_GT(bus, 0) << "the private system bus did not come up";
        // polkitd reads fixed folders: ours are mounted over them in its own namespace.
        polkitd = spawn({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                         "mount --bind \"$0/rules\" /etc/polkit-1/rules.d && mount --bind "
                         "\"$0/actions\" /usr/share/polkit-1/actions && exec " +
                             std::string(kPolkitd) + " --no-debug",
                         root.string()},
                        address);
        // Only so that a polkitd that never comes up fails the test instead of hanging it.
        for (int attempt = 0; attempt < 300 && running(polkitd) && !polkitOwnsItsName(address);
             ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(polkitOwnsItsName(address)) << "polkitd did not come up";
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", address);
        ASSERT_TRUE(helper.start());
    }

    void TearDown() override {
        helper.stop();
        for (const pid_t pid : {polkitd, bus}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    HelperProcess helper;
    fs::path root;
    std::string address;
    pid_t bus = -1;
    pid_t polkitd = -1;
};

TEST_F(PolkitAuthorizationTest, TheGrantedUserIsServedAndAnotherIsRefusedBeforeAnyRequest) {
    const std::size_t mark = helper.lineCount();
    EXPECT_EQ(probeAs(kGrantedUser, helper.socketPath(), {versionRequest()}),
              "reply 0800120408011000\n");
    EXPECT_EQ(probeAs(kOtherUser, helper.socketPath(), {pathesRequest("refused-user")}),
              "no reply\n");
    EXPECT_TRUE(helper.waitForLine("Refused a client that is not authorized", mark));
    // The one request served is the granted user's, logged before the refusal.
    EXPECT_EQ(helper.countLines("Size:", mark), 1u);
    EXPECT_EQ(helper.countLines("/refused-user/", mark), 0u);
}

// polkitd down but startable on demand: the bus answers an activation error,
// which leaves polkit as unreachable as a missing bus, so the installing user
// is still served, and the log says what failed.
TEST(PolkitActivationTest, APolkitTheBusFailsToStartCountsAsUnreachable) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "running probes as other users needs root";
    }
    const struct {
        const char* exec;
        const char* error;
    } cases[] = {{"/bin/false", "Spawn.ChildExited"}, {"/nonexistent/polkitd", "Spawn.ExecFailed"}};
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.exec);
        HelperProcess helper;
        const fs::path testRoot = fs::path(helper.homeDirectory()).parent_path();
        const fs::path root = testRoot / "bus";
        fs::create_directories(root / "services");
        std::ofstream(root / "services/org.freedesktop.PolicyKit1.service")
            << "[D-BUS Service]\nName=org.freedesktop.PolicyKit1\nExec=" << failing.exec
            << "\nUser=root\n";
        const fs::path record = testRoot / "install/etc/kavrin/jobs" /
                                (std::string(kXPCServiceIdentifier) + ".installer-uid");
        fs::create_directories(record.parent_path());
        std::ofstream(record) << kGrantedUser << "\n";
        openToOthers(root, helper);
        std::string address;
        const pid_t bus = startBus(
            root, "<servicedir>" + (root / "services").string() + "</servicedir>", address);
        ASSERT_GT(bus, 0) << "the private system bus did not come up";
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", address);
        helper.setEnvironment("KAVRIN_INSTALL_ROOT", (testRoot / "install").string());
        ASSERT_TRUE(helper.start());

        const std::size_t mark = helper.lineCount();
        EXPECT_EQ(probeAs(kGrantedUser, helper.socketPath(), {versionRequest()}),
                  "reply 0800120408011000\n");
        EXPECT_TRUE(helper.waitForLine(failing.error, mark)) << "the log names what failed";
        EXPECT_EQ(probeAs(kOtherUser, helper.socketPath(), {versionRequest()}), "no reply\n");
        EXPECT_TRUE(helper.waitForLine("uid 65533 did not install the helper", mark));
        helper.stop();
        kill(bus, SIGTERM);
        waitpid(bus, nullptr, 0);
    }
}

} // namespace
