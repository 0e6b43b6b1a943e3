/*
 * Runs a helper as a detached process, with a pid file as the only link back to it. Starting
 * writes the pid there; finding and stopping read it again and trust it only if that process is
 * alive and runs the expected program. Stopping also removes the file.
 */
#include "Platform/ServiceManagement/DetachedHelper.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Process/ChildLaunch.h"
#include "Platform/Process/ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kStopGrace = std::chrono::seconds(5);

std::optional<pid_t> recordedPid(const fs::path& pidFile) {
    std::ifstream in(pidFile);
    long pid = 0;
    // To kill(), 0 and negative values mean groups of processes, and pid 1 is init, so none of
    // them is accepted as a helper.
    if (!(in >> pid) || pid <= 1) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

bool runsProgram(pid_t pid, const fs::path& program) {
    std::error_code error;
    std::string target = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    if (error) {
        return false;
    }
    // Linux adds this suffix to the exe link once the program file was unlinked or replaced:
    // "/x/helper (deleted)" is compared as "/x/helper".
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0) {
        target.resize(target.size() - deleted.size());
    }
    return fs::path(target) == fs::weakly_canonical(program, error);
}

bool isAlive(pid_t pid) {
    // Signal 0 only tests for existence; EPERM means the process exists but may not be signalled
    // by us.
    return kill(pid, 0) == 0 || errno == EPERM;
}

// The helper's environment: the fixed one, its home, and what is passed on.
std::vector<std::string> helperEnvironment(const fs::path& home,
                                           const std::vector<std::string>& passedOn) {
    std::vector<std::string> environment = passedOnEntries(passedOn);
    environment.insert(environment.begin(), "HOME=" + home.string());
    return environment;
}

} // namespace

std::optional<pid_t> runningDetachedHelper(const fs::path& pidFile, const fs::path& program) {
    const auto pid = recordedPid(pidFile);
    // The program is compared because a stale pid file may name a pid that now belongs to an
    // unrelated process.
    if (pid && isAlive(*pid) && runsProgram(*pid, program)) {
        return pid;
    }
    return std::nullopt;
}

void stopDetachedHelper(const fs::path& pidFile, const fs::path& program) {
    const auto pid = runningDetachedHelper(pidFile, program);
    if (pid) {
        kill(*pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        // Returns to the test every 20 ms, so a helper that ends quickly does not cost the full
        // five seconds.
        while (isAlive(*pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (isAlive(*pid)) {
            kill(*pid, SIGKILL);
        }
    }
    std::error_code error;
    // Removed even when no helper was found, which clears stale records.
    fs::remove(pidFile, error);
}

bool startDetachedHelper(const fs::path& program, const fs::path& home,
                         const std::vector<std::string>& passedOn, const fs::path& pidFile,
                         const fs::path& outputFile, std::string& error) {
    std::error_code folderError;
    fs::create_directories(outputFile.parent_path(), folderError);
    // O_NOFOLLOW refuses a symbolic link in the log's place. A failed open does not stop the
    // start: -1 is handed on.
    const int output =
        open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    const ChildImage image(program.string(), {}, "", helperEnvironment(home, passedOn));
    const pid_t helper = startDetached(image, error, output);
    if (output >= 0) {
        close(output);
    }
    if (helper < 0) {
        return false;
    }
    // A folder that cannot be made shows up as the failed write below.
    fs::create_directories(pidFile.parent_path(), folderError);
    return writeFileAtomic(pidFile, std::to_string(helper) + "\n", 0644, error);
}
