/*
 * Boots a container through a launcher child and gives tests a way into it. boot() forks the
 * launcher, polls /proc until the container's init appears, then asks systemctl until startup has
 * finished. The pid found there, leader_, is what command() and hostPath() build on, so both need
 * a successful boot first. launcher_ is positive only while there is a child to stop, and
 * powerOff() relies on that.
 */
#include "tests/support/systemd/BootedSystem.h"

#include "tests/support/files/TestFiles.h"
#include "tests/support/process/ExecWords.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Bounds only, so that a container that never comes up or goes fails the
// test instead of hanging it.
constexpr auto kBootBound = std::chrono::seconds(90);
constexpr auto kPowerOffBound = std::chrono::seconds(30);
constexpr auto kPollPause = std::chrono::milliseconds(50);

// The value of `field` in /proc/<pid>/status, empty when there is none.
std::string statusField(const std::string& pid, const std::string& field) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            // Skips the name, the colon and the blanks after it: "PPid:\t42" gives "42".
            return line.substr(line.find_first_not_of(" \t", field.size() + 1));
        }
    }
    return "";
}

// Also reaps the child, so it answers true only once per process; callers then set launcher_ to -1
// or stop using the pid. A child still running gives 0, hence false.
bool ended(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

} // namespace

BootedSystem::BootedSystem(std::string networkNamespace)
    : networkNamespace_(std::move(networkNamespace)) {
    static std::atomic<int> counter{0};
    // The pid separates test programs running at once and the counter separates objects within
    // one: process 4242 names its machines kavrin-4242-0, then kavrin-4242-1.
    machine_ = "kavrin-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

BootedSystem::~BootedSystem() {
    powerOff();
    // systemd-nspawn refuses to remove this folder of the host's /run when
    // /run is not a memory file system.
    std::error_code ignored;
    // The error_code overload reports a failure to remove without throwing, which matters in a
    // destructor.
    fs::remove_all(fs::path("/run/systemd/nspawn/propagate") / machine_, ignored);
}

bool BootedSystem::boot(std::string& error) {
    const std::string consoleFile = (folder_ / "console").string();
    launcher_ = fork();
    if (launcher_ == 0) {
        // The container goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int console = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(console, STDOUT_FILENO);
        dup2(console, STDERR_FILENO);
        std::vector<std::string> words = {KAVRIN_BOOT_CONTAINER, folder_.path().string(), machine_};
        if (!networkNamespace_.empty()) {
            words.push_back(networkNamespace_);
        }
        execWords(words);
    }
    // One deadline covers both loops, so time spent finding the init is taken from the wait for
    // systemd.
    const auto deadline = Clock::now() + kBootBound;
    while (!findLeader()) {
        // The test for a failed fork comes first, since waitpid with -1 would wait for any child.
        if (launcher_ < 0 || ended(launcher_) || Clock::now() > deadline) {
            launcher_ = -1;
            error = "the container did not start:\n" + console();
            return false;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    // systemctl answers only once the container's systemd listens.
    while (Clock::now() < deadline) {
        const CommandRun state = run({"timeout", "60", "systemctl", "is-system-running", "--wait"});
        // "degraded" means that startup finished with some units failed, which is enough here. The
        // output is compared together with its newline.
        if (state.output == "running\n" || state.output == "degraded\n") {
            return true;
        }
        if (ended(launcher_)) {
            launcher_ = -1;
            break;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    error = "the container's systemd did not finish starting up:\n" + console();
    return false;
}

// The container's init: the child of systemd-nspawn that is pid 1 of its own.
bool BootedSystem::findLeader() {
    const std::string launcher = std::to_string(launcher_);
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // NSpid lists the pid in each nested namespace, outermost first. "4242\t1" ends in "\t1"
        // and matches; "4242\t11" and a plain "4242" do not. A process that vanished meanwhile
        // yields an empty string and is passed over.
        const std::string nsPids = statusField(pid, "NSpid");
        if (statusField(pid, "PPid") == launcher && nsPids.size() > 2 &&
            nsPids.compare(nsPids.size() - 2, 2, "\t1") == 0) {
            leader_ = std::stoi(pid);
            return true;
        }
    }
    return false;
}

std::vector<std::string> BootedSystem::command(const std::vector<std::string>& words) const {
    // nsenter joins all namespaces of the init, and env -i drops the test's own environment, so
    // the command sees just the PATH and LANG given here.
    std::vector<std::string> command = {
        "nsenter",
        "--target",
        std::to_string(leader_),
        "--all",
        "--",
        "env",
        "-i",
        "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
        "LANG=C.UTF-8"};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

fs::path BootedSystem::hostPath(const std::string& inside) const {
    // relative_path drops the leading slash, because joining an absolute path would discard the
    // /proc prefix. With leader 4242, "/etc/hosts" becomes "/proc/4242/root/etc/hosts".
    return fs::path("/proc/" + std::to_string(leader_) + "/root") /
           fs::path(inside).relative_path();
}

std::string BootedSystem::console() const {
    return readFile(folder_ / "console");
}

void BootedSystem::powerOff() {
    // Makes a repeated call harmless, and keeps kill from getting -1, which would signal every
    // process it may reach.
    if (launcher_ <= 0) {
        return;
    }
    // systemd-nspawn asks the container's systemd to power off on SIGTERM.
    kill(launcher_, SIGTERM);
    const auto deadline = Clock::now() + kPowerOffBound;
    while (!ended(launcher_)) {
        if (Clock::now() > deadline) {
            kill(launcher_, SIGKILL);
            // Blocks until the killed launcher is reaped, so no zombie remains.
            waitpid(launcher_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    launcher_ = -1;
}
