#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// A pids cgroup of its own for one process, so a test can let it start no
// further thread; the process goes back to its own cgroup at the end.
class ThreadLimit {
public:
    explicit ThreadLimit(pid_t pid) : pid_(pid) {
        const std::pair<const char*, const char*> hierarchies[] = {{"/sys/fs/cgroup/pids", "pids"},
                                                                   {"/sys/fs/cgroup", ""}};
        for (const auto& [base, controllers] : hierarchies) {
            const std::filesystem::path home = cgroupOf(pid, controllers);
            const std::filesystem::path group =
                std::filesystem::path(base) / ("kavrin-threads-" + std::to_string(getpid()));
            std::error_code error;
            if (home.empty() || !std::filesystem::create_directory(group, error)) {
                continue;
            }
            if (std::filesystem::exists(group / "pids.max") &&
                write(group / "cgroup.procs", std::to_string(pid))) {
                home_ = std::filesystem::path(base) / home.relative_path();
                group_ = group;
                return;
            }
            std::filesystem::remove(group, error);
        }
    }
    ~ThreadLimit() {
        if (!group_.empty()) {
            write(home_ / "cgroup.procs", std::to_string(pid_));
            std::error_code error;
            std::filesystem::remove(group_, error);
        }
    }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

    bool available() const { return !group_.empty(); }
    // No thread beyond those the process has now.
    bool capAtCurrent() {
        std::ifstream current(group_ / "pids.current");
        std::string count;
        return static_cast<bool>(current >> count) && write(group_ / "pids.max", count);
    }
    bool lift() { return write(group_ / "pids.max", "max"); }

private:
    // The cgroup of `pid` in the hierarchy whose controllers field (second field
    // of /proc/<pid>/cgroup) is `controllers`: "pids" in v1, empty in v2.
    static std::filesystem::path cgroupOf(pid_t pid, const std::string& controllers) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/cgroup");
        std::string line;
        while (std::getline(file, line)) {
            const std::size_t first = line.find(':');
            const std::size_t second = line.find(':', first + 1);
            if (second != std::string::npos &&
                line.substr(first + 1, second - first - 1) == controllers) {
                return line.substr(second + 1);
            }
        }
        return {};
    }

    static bool write(const std::filesystem::path& file, const std::string& value) {
        std::ofstream out(file);
        out << value;
        out.flush();
        return static_cast<bool>(out);
    }

    const pid_t pid_;
    std::filesystem::path home_;
    std::filesystem::path group_;
};
