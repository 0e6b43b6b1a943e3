/*
 * Runs a test program again inside a network namespace and lets the tests there steer and observe
 * the ICMP responder through files. The outer process starts the hosts, passes the state directory
 * to the inner one in an environment variable, waits, and removes the hosts. Inside, that variable
 * makes current() give the shared object. Its answers go out through the "table" file in the state
 * directory, and what the responder saw and sent is read back from "requests" and
 * "requests.answers".
 */
#include "tests/support/icmp/IcmpTestHosts.h"
#include "tests/support/process/ExecWords.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kStateVariable[] = "KAVRIN_ICMP_TEST_HOSTS";

int run(const std::vector<std::string>& words) {
    const pid_t pid = fork();
    if (pid == 0) {
        execWords(words);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A death by signal is reported as a shell does: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool listsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<int> IcmpTestHosts::runInsideTestHosts(int argc, char** argv) {
    // The variable is set for the inner run, so finding it stops the program from starting itself
    // without end. Listing tests needs no hosts.
    if (std::getenv(kStateVariable) != nullptr || geteuid() != 0 || listsTests(argc, argv)) {
        return std::nullopt;
    }
    // The process id keeps the namespaces and state directories of test programs running side by
    // side apart.
    const std::string tag = std::to_string(getpid());
    const std::string state =
        (std::filesystem::temp_directory_path() / ("kavrin-icmp-hosts-" + tag)).string();
    if (run({KAVRIN_ICMP_TEST_HOSTS, "start", tag, KAVRIN_ICMP_RESPONDER, state}) != 0) {
        // A start that failed halfway may have left something behind, so the stop command runs
        // here too.
        run({KAVRIN_ICMP_TEST_HOSTS, "stop", tag, state});
        std::fprintf(stderr, "the ICMP test hosts did not start\n");
        return 1;
    }
    // env sets the variable for the inner program alone. The program's path is resolved here,
    // because in the child /proc/self/exe would name whatever runs there, and argv[0] need not be
    // a full path.
    std::vector<std::string> words = {"/usr/sbin/ip",
                                      "netns",
                                      "exec",
                                      "kavrin-icc-" + tag,
                                      "/usr/bin/env",
                                      std::string(kStateVariable) + "=" + state,
                                      std::filesystem::read_symlink("/proc/self/exe").string()};
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    const int status = run(words);
    run({KAVRIN_ICMP_TEST_HOSTS, "stop", tag, state});
    std::filesystem::remove_all(state);
    return status;
}

IcmpTestHosts* IcmpTestHosts::current() {
    // Made once per process and kept until it ends, so answers set by one test still hold in the
    // next unless they are set again.
    static IcmpTestHosts* hosts = [] {
        const char* state = std::getenv(kStateVariable);
        return state == nullptr ? nullptr : new IcmpTestHosts(state);
    }();
    return hosts;
}

IcmpTestHosts::IcmpTestHosts(std::string stateDir) : stateDir_(std::move(stateDir)) {}

std::string IcmpTestHosts::address(int n) {
    return "10.79.1." + std::to_string(n);
}

std::string IcmpTestHosts::address6(int n) {
    return "fd79:1::" + std::to_string(n);
}

void IcmpTestHosts::answer(const std::string& address, const std::string& behaviour) {
    // Replaces the entry in place, so the table keeps one line per address.
    for (auto& entry : table_) {
        if (entry.first == address) {
            entry.second = behaviour;
            writeTable();
            return;
        }
    }
    table_.emplace_back(address, behaviour);
    writeTable();
}

// Written aside and renamed, so the responder never reads half a table.
void IcmpTestHosts::writeTable() const {
    static std::atomic<int> counter{0};
    const std::string aside = stateDir_ + "/table." + std::to_string(counter++);
    {
        // The inner block closes the stream, and so writes out its buffer, before the rename makes
        // the file visible to the responder.
        std::ofstream out(aside);
        for (const auto& [address, behaviour] : table_) {
            out << address << ' ' << behaviour << '\n';
        }
    }
    std::filesystem::rename(aside, stateDir_ + "/table");
}

std::vector<IcmpTestHosts::Request> IcmpTestHosts::requestsTo(const std::string& address) const {
    // A file that does not exist yet reads as no requests.
    std::ifstream in(stateDir_ + "/requests");
    std::vector<Request> requests;
    std::string seen;
    std::string payload;
    for (Request request; in >> seen >> request.sequence >> request.timeToLive >> payload;) {
        request.payloadOfSevens = payload == "7s";
        if (seen == address) {
            requests.push_back(request);
        }
    }
    return requests;
}

std::size_t IcmpTestHosts::requestCount() const {
    std::ifstream in(stateDir_ + "/requests");
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        ++count;
    }
    return count;
}

// Gives the first match in the log: with "twice" that is the earlier of the two answers, and a
// sequence number used again for the same address still finds the oldest line. Nothing is returned
// while no answer is logged.
std::optional<double> IcmpTestHosts::heldMilliseconds(const std::string& address,
                                                      int sequence) const {
    std::ifstream in(stateDir_ + "/requests.answers");
    std::string seen;
    int answered = 0;
    for (double held = 0; in >> seen >> answered >> held;) {
        if (seen == address && answered == sequence) {
            return held;
        }
    }
    return std::nullopt;
}

void IcmpTestHosts::setPingGroupRange(const std::string& range) {
    // The setting belongs to the network namespace of the process that writes it, so the host's
    // own stays as it is. The temporary stream is flushed and closed at the end of the statement.
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << range;
}
