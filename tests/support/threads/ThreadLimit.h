#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A pids cgroup of its own for one process, so a test can let it start no
// further thread; the process goes back to its own cgroup at the end, and the
// group is removed.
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
    // Children the process started while in the group are in it too (a child
    // launched after lift() may still run), and one that is exiting cannot be
    // moved: it leaves the group when it has ended. The group goes once empty.
    ~ThreadLimit() {
        if (group_.empty()) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            for (const std::string& member : members()) {
                write(home_ / "cgroup.procs", member);
            }
            std::error_code error;
            if (std::filesystem::remove(group_, error) || !std::filesystem::exists(group_)) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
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

    std::vector<std::string> members() const {
        std::vector<std::string> listed;
        std::ifstream file(group_ / "cgroup.procs");
        for (std::string member; file >> member;) {
            listed.push_back(member);
        }
        return listed;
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
