/*
 * Sums the kernel's voluntary context switch counters over a process's threads, read from /proc,
 * and pins those threads to one CPU. The constructor stores a first sum and perEvent() takes a
 * second, so the work under measure belongs between the two calls.
 */
#include "bench/helper/ThreadWakeups.h"

#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>

namespace {

std::filesystem::path tasksOf(pid_t pid) {
    return "/proc/" + std::to_string(pid) + "/task";
}

// The name must start the line, because the same file has a nonvoluntary_ctxt_switches line that
// contains it. A file that cannot be opened counts as 0.
long voluntarySwitches(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    std::string line;
    const std::string field = "voluntary_ctxt_switches:";
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return 0;
}

} // namespace

// start_ is declared last, so count() runs when the three fields it reads are already set.
ThreadWakeups::ThreadWakeups(pid_t pid, Threads which, pid_t thread)
    : pid_(pid), which_(which), thread_(thread), start_(count()) {}

long ThreadWakeups::count() const {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasksOf(pid_))) {
        const bool isThread = task.path().filename() == std::to_string(thread_);
        if (which_ == Threads::All || (which_ == Threads::Only) == isThread) {
            total += voluntarySwitches(task.path());
        }
    }
    return total;
}

double ThreadWakeups::perEvent(int events) const {
    return static_cast<double>(count() - start_) / events;
}

bool pinProcess(pid_t pid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    bool pinned = true;
    for (const auto& task : std::filesystem::directory_iterator(tasksOf(pid))) {
        const pid_t thread = static_cast<pid_t>(std::stol(task.path().filename().string()));
        // The call stands before `&& pinned`, so one failure does not keep the remaining threads
        // from being tried.
        pinned = sched_setaffinity(thread, sizeof set, &set) == 0 && pinned;
    }
    return pinned;
}
