// Application start to its first window shown, and its resident memory then,
// against a bare Qt Widgets window, in alternating rounds on the offscreen
// platform (ratios printed as min/median/max):
//   build/bench/launch/launch_bench [application]
// (another build of the application, copied into this build's App folder so
// that it finds the same resources, measures a before/after in one run)
#include "bench/support/RoundStats.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 11;

struct Launch {
    double milliseconds = 0;
    double residentMiB = 0;
};

// The monotonic clock is common to all processes, so the time the preloaded probe reads in the
// child can be compared with one read here.
long long monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Starts `program` with the probe preloaded and blocks until the probe's one line arrives through
// a pipe or the pipe closes without it. Throws when no complete report came.
Launch launch(const char* program, const std::string& home) {
    int report[2];
    if (pipe(report) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Taken before fork(), so process creation, exec and library loading all count as launch time.
    const long long start = monotonicNanoseconds();
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // pipe() sets no close-on-exec flag, so the write end stays open across execl() under the
        // same number, which the probe reads from this variable.
        setenv("KAVRIN_FIRST_WINDOW_FD", std::to_string(report[1]).c_str(), 1);
        setenv("LD_PRELOAD", KAVRIN_FIRST_WINDOW_PROBE, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("KAVRIN_INSTALL_ROOT", (home + "/install").c_str(), 1);
        setenv("KAVRIN_SOCKET_DIR", (home + "/run").c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        // Reached only when execl() fails. _exit() leaves alone the exit handlers and stdio
        // buffers copied from the parent, and the closed pipe then reports the failure.
        _exit(127);
    }
    // While the parent held its own write end, read() could not see the end of the pipe if the
    // child died without a report.
    close(report[1]);
    char buffer[128] = {};
    // One byte of the zeroed buffer is kept back, so sscanf() finds a terminated string.
    const ssize_t got = read(report[0], buffer, sizeof buffer - 1);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long shown = 0;
    long resident = 0;
    if (got <= 0 || std::sscanf(buffer, "%lld %ld", &shown, &resident) != 2) {
        throw std::runtime_error(std::string(program) + " showed no window");
    }
    // Nanoseconds to milliseconds and kB to MiB: a window shown 250000000 ns after the start with
    // 51200 kB resident gives 250 ms and 50 MiB.
    return {(shown - start) / 1e6, resident / 1024.0};
}

// The application, run as root, installs and starts a helper below `home`;
// it outlives the application.
void stopHelpersBelow(const std::string& home) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink(entry.path() / "exe", error);
        // Entries with no readable exe link set `error` and are passed over, so names such as
        // "meminfo" never reach stoi(). The added slash keeps a home ending in -12 from matching
        // paths below one ending in -123.
        if (!error && executable.string().rfind(home + "/", 0) == 0) {
            kill(std::stoi(entry.path().filename().string()), SIGTERM);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* application = argc > 1 ? argv[1] : KAVRIN_APP_EXECUTABLE;
    const std::string home = (std::filesystem::temp_directory_path() /
                              ("kavrin-launch-bench-" + std::to_string(getpid())))
                                 .string();
    std::filesystem::create_directories(home);
    std::vector<double> time;
    std::vector<double> memory;
    std::vector<double> appMs, bareMs, appMiB, bareMiB;
    launch(application, home); // first run: caches and files
    launch(KAVRIN_BARE_WINDOW, home);
    for (int round = 0; round < kRounds; ++round) {
        Launch app;
        Launch bare;
        // Taking turns at going first spreads any drift of the machine over both programs; of the
        // 11 rounds the application leads in 6.
        if (round % 2 == 0) {
            app = launch(application, home);
            bare = launch(KAVRIN_BARE_WINDOW, home);
        } else {
            bare = launch(KAVRIN_BARE_WINDOW, home);
            app = launch(application, home);
        }
        // Each ratio pairs two launches of the same round, so the median ratio printed below need
        // not equal the quotient of the two medians.
        time.push_back(app.milliseconds / bare.milliseconds);
        memory.push_back(app.residentMiB / bare.residentMiB);
        appMs.push_back(app.milliseconds);
        bareMs.push_back(bare.milliseconds);
        appMiB.push_back(app.residentMiB);
        bareMiB.push_back(bare.residentMiB);
    }
    stopHelpersBelow(home);
    std::filesystem::remove_all(home);
    std::printf("first window: Kavrin %.1f ms, bare window %.1f ms (medians)\n", median(appMs),
                median(bareMs));
    printRatios("start to first window / bare window", time);
    std::printf("resident: Kavrin %.1f MiB, bare window %.1f MiB (medians)\n", median(appMiB),
                median(bareMiB));
    printRatios("resident memory / bare window", memory);
    return 0;
}
