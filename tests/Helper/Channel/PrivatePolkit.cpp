/*
 * Runs a system bus and a polkitd of its own, so that authorization can be tested apart from the
 * machine's. start() writes the configuration under root_, spawns dbus-daemon and blocks until it
 * prints its address, then spawns polkitd in a separate mount namespace and polls the bus until
 * polkit's name has an owner. The pids kept in bus_ and polkitd_ let the destructor end whatever
 * was started, even after start() failed halfway.
 */
#include "tests/Helper/Channel/PrivatePolkit.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kPolkitd[] = "/usr/lib/polkit-1/polkitd";

// `output`, when given, becomes the program's standard output.
pid_t spawn(const std::vector<std::string>& words, const std::string& busAddress, int output = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (output >= 0) {
            // The duplicate on standard output stays open across exec, while the close-on-exec
            // original does not.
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
    // Reading stops at the newline or when the daemon's end closes, so a daemon that dies early
    // yields false.
    while (printed.find('\n') == std::string::npos && read(output, &c, 1) == 1) {
        printed += c;
    }
    return !printed.empty() && printed.back() == '\n';
}

// Forgets a child that has ended.
bool running(pid_t& pid) {
    // Zero means still running. Any other result clears the pid, so the destructor can't signal a
    // number that may since belong to another process.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        return true;
    }
    pid = -1;
    return false;
}

bool polkitOwnsItsName(const std::string& busAddress) {
    const std::string command = "dbus-send --bus=" + busAddress +
                                " --print-reply --dest=org.freedesktop.DBus / "
                                "org.freedesktop.DBus.NameHasOwner "
                                "string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true";
    // The pipeline's status is grep's, so a failed dbus-send, which prints no "true", counts as
    // not owned.
    return std::system(command.c_str()) == 0;
}

} // namespace

bool PrivatePolkit::available() {
    return geteuid() == 0 && fs::exists(kPolkitd);
}

PrivatePolkit::~PrivatePolkit() {
    // polkitd goes before the bus it uses. unshare and sh each exec the next program, so polkitd_
    // is the daemon's own pid.
    for (const pid_t pid : {polkitd_, bus_}) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

bool PrivatePolkit::start(std::string& error) {
    fs::create_directories(root_ / "rules");
    fs::create_directories(root_ / "actions");
    // copy_file throws if the target exists, so each root_ serves for one start.
    fs::copy_file(KAVRIN_POLICY_FILE, root_ / "actions/org.kavrin.Kavrin.policy");
    std::ofstream(root_ / "rules/50-test.rules")
        << "polkit.addRule(function(action, subject) {\n"
           "  if (action.id == \"org.kavrin.Kavrin.control-vpn\" && subject.user == "
           "\"nobody\") return polkit.Result.YES;\n});\n";
    std::ofstream(root_ / "bus.conf")
        << "<busconfig><type>system</type><listen>unix:path=" << (root_ / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
           "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
           "</policy></busconfig>\n";
    // Modes are set outright, whatever the umask, so that a daemon that has dropped root can still
    // read the rules.
    fs::permissions(root_, fs::perms(0755));
    fs::permissions(root_ / "rules/50-test.rules", fs::perms(0644));
    address_ = "unix:path=" + (root_ / "bus").string();
    int printed[2];
    if (pipe2(printed, O_CLOEXEC) != 0) {
        error = "pipe";
        return false;
    }
    bus_ = spawn({"dbus-daemon", "--nofork", "--print-address=1",
                  "--config-file=" + (root_ / "bus.conf").string()},
                 address_, printed[1]);
    // While the parent held this write end, the read below would never see end of file if
    // dbus-daemon died.
    close(printed[1]);
    const bool listening = waitUntilListening(printed[0]);
    close(printed[0]);
    if (!listening) {
        error = "the private system bus did not come up";
        return false;
    }
    // polkitd reads fixed folders: ours are mounted over them in its own namespace.
    polkitd_ = spawn({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                      "mount --bind \"$0/rules\" /etc/polkit-1/rules.d && mount --bind "
                      "\"$0/actions\" /usr/share/polkit-1/actions && exec " +
                          std::string(kPolkitd) + " --no-debug",
                      root_.string()},
                     address_);
    // Only so that a polkitd that never comes up fails the test instead of hanging it.
    for (int attempt = 0; attempt < 300 && running(polkitd_) && !polkitOwnsItsName(address_);
         ++attempt) {
        // 300 attempts of 100 ms make about 30 seconds of sleeping at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The loop also ends when polkitd dies or the attempts run out, so the name is checked once
    // more.
    if (!polkitOwnsItsName(address_)) {
        error = "polkitd did not come up";
        return false;
    }
    return true;
}
