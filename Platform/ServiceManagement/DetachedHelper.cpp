#include "Platform/ServiceManagement/DetachedHelper.h"

#include "Platform/Files/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kStopGrace = std::chrono::seconds(5);

std::optional<pid_t> recordedPid(const fs::path& pidFile) {
    std::ifstream in(pidFile);
    long pid = 0;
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
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0) {
        target.resize(target.size() - deleted.size());
    }
    return fs::path(target) == fs::weakly_canonical(program, error);
}

bool isAlive(pid_t pid) {
    return kill(pid, 0) == 0 || errno == EPERM;
}

[[noreturn]] void execHelper(const fs::path& program) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    closefrom(STDERR_FILENO + 1);
    std::vector<std::string> environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
                                            "LANG=C.UTF-8"};
    for (const char* name : {"KAVRIN_SOCKET_DIR", "KAVRIN_LOG_STDERR"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    execve(path.c_str(), argv, envp.data());
    _exit(127);
}

} // namespace

std::optional<pid_t> runningDetachedHelper(const fs::path& pidFile, const fs::path& program) {
    const auto pid = recordedPid(pidFile);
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
        while (isAlive(*pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (isAlive(*pid)) {
            kill(*pid, SIGKILL);
        }
    }
    std::error_code error;
    fs::remove(pidFile, error);
}

bool startDetachedHelper(const fs::path& program, const fs::path& pidFile, std::string& error) {
    int pidPipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = std::strerror(errno);
        close(pidPipe[0]);
        close(pidPipe[1]);
        return false;
    }
    if (child == 0) {
        // Fork again so the helper is nobody's child and never a zombie of ours.
        close(pidPipe[0]);
        const pid_t helper = fork();
        if (helper == 0) {
            execHelper(program);
        }
        const ssize_t written = write(pidPipe[1], &helper, sizeof helper);
        _exit(helper > 0 && written == sizeof helper ? 0 : 1);
    }
    close(pidPipe[1]);
    pid_t helper = -1;
    const ssize_t got = read(pidPipe[0], &helper, sizeof helper);
    close(pidPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof helper || helper <= 0) {
        error = "could not start " + program.string();
        return false;
    }
    return writeFileAtomic(pidFile, std::to_string(helper) + "\n", 0644, error);
}
