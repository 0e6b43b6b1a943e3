/*
 * Prepares a folder with rules, actions and bus configuration, then runs dbus-daemon and polkitd
 * as child processes on it. The constructor only writes files; startBus launches the bus and waits
 * for its address line, and start adds polkitd and polls the bus until its name is owned. Both
 * pids are kept for the destructor, with -1 meaning no child.
 */
#include "tests/support/polkit/PrivatePolkit.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kPolkitd[] = "/usr/lib/polkit-1/polkitd";

// `output`, when given, becomes the program's standard output.
pid_t spawn(const std::vector<std::string>& words, const std::string& busAddress, int output = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
        }
        // Set in the child only, so the test's own environment stays as it was.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when exec failed; _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    return pid;
}

// dbus-daemon prints its address once it listens.
bool printsALine(int output) {
    std::string printed;
    char c = 0;
    // The read also ends when the last write end closes, so a daemon that dies before printing
    // gives false instead of a hang.
    while (printed.find('\n') == std::string::npos && read(output, &c, 1) == 1) {
        printed += c;
    }
    return !printed.empty() && printed.back() == '\n';
}

// Forgets a child that has ended.
bool running(pid_t& pid) {
    // With WNOHANG, 0 means the child still runs. Otherwise it has been reaped, and its pid must
    // be forgotten because the system may reuse it.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        return true;
    }
    pid = -1;
    return false;
}

} // namespace

bool PrivatePolkit::available() {
    return geteuid() == 0 && fs::exists(kPolkitd);
}

PrivatePolkit::PrivatePolkit(const fs::path& parent, const std::vector<fs::path>& actionFiles,
                             const std::string& rules)
    : folder_(parent), address_("unix:path=" + (folder_ / "bus").string()) {
    // polkitd drops to its own user: everything must be readable by others.
    for (const char* name : {"rules", "actions"}) {
        fs::create_directory(folder_ / name);
        fs::permissions(folder_ / name, fs::perms(0755));
    }
    for (const auto& file : actionFiles) {
        fs::copy_file(file, folder_ / "actions" / file.filename());
        fs::permissions(folder_ / "actions" / file.filename(), fs::perms(0644));
    }
    // The temporary stream closes at the end of this statement, so the rules are written out
    // before anything reads them.
    std::ofstream(folder_ / "rules/50-test.rules") << rules;
    fs::permissions(folder_ / "rules/50-test.rules", fs::perms(0644));
}

PrivatePolkit::~PrivatePolkit() {
    // polkitd goes first, while its bus is still there. The check below matters because kill with
    // -1 would signal every process it may reach.
    for (const pid_t pid : {polkitd_, bus_}) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

bool PrivatePolkit::startBus(const std::string& extraConfiguration, std::string& error) {
    std::ofstream(folder_ / "bus.conf")
        << "<busconfig><type>system</type><listen>" << address_ << "</listen><auth>EXTERNAL</auth>"
        << extraConfiguration
        << "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
           "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    int printed[2];
    // The copy that dup2 makes does not inherit O_CLOEXEC, so the daemon keeps its standard output
    // while both original ends close on exec.
    if (pipe2(printed, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    bus_ = spawn({"dbus-daemon", "--nofork", "--print-address=1",
                  "--config-file=" + (folder_ / "bus.conf").string()},
                 address_, printed[1]);
    // While this process held a write end, the read below would not see the end of output if the
    // daemon died.
    close(printed[1]);
    const bool listening = printsALine(printed[0]);
    close(printed[0]);
    if (!listening) {
        error = "the private system bus did not come up";
    }
    return listening;
}

bool PrivatePolkit::startOnlyTheBus(const std::string& program, std::string& error) {
    fs::create_directory(folder_ / "services");
    std::ofstream(folder_ / "services/org.freedesktop.PolicyKit1.service")
        << "[D-BUS Service]\nName=org.freedesktop.PolicyKit1\nExec=" << program << "\nUser=root\n";
    return startBus("<servicedir>" + (folder_ / "services").string() + "</servicedir>", error);
}

// unshare, sh and polkitd replace one another by exec, so polkitd_ stays the pid to watch and to
// stop. The folder is passed as $0 of the script, which spares quoting it into the text.
bool PrivatePolkit::start(std::string& error) {
    if (!startBus("", error)) {
        return false;
    }
    // polkitd reads fixed folders: ours are mounted over them in its own namespace.
    polkitd_ = spawn({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                      "mount --bind \"$0/rules\" /etc/polkit-1/rules.d && mount --bind "
                      "\"$0/actions\" /usr/share/polkit-1/actions && exec " +
                          std::string(kPolkitd) + " --no-debug",
                      folder_.path().string()},
                     address_);
    // Only so that a polkitd that never comes up fails the test instead of hanging it.
    for (int attempt = 0; attempt < 300 && running(polkitd_) && !ownsItsName(); ++attempt) {
        // 300 rounds of 100 ms allow about 30 seconds plus the time of the queries; a polkitd that
        // has ended stops the loop early.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ownsItsName()) {
        error = "polkitd did not come up";
        return false;
    }
    return true;
}

// The pipeline's status is that of grep, so a bus that does not answer also counts as not owned.
bool PrivatePolkit::ownsItsName() const {
    const std::string command = "dbus-send --bus=" + address_ +
                                " --print-reply --dest=org.freedesktop.DBus / "
                                "org.freedesktop.DBus.NameHasOwner "
                                "string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true";
    return std::system(command.c_str()) == 0;
}
