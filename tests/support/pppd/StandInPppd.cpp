// A pppd for machines without PPP: takes pppd's command line "file <path>",
// reads the option file with pppd's word rules and then plays the part of
// the PPTP link that the test asked for.
//
// Beside the option file it reads "pppd-scenario": one behaviour per line,
// line n for attempt n, the last line for every later attempt (no file: up).
//   up           prints some lines, then the link-up line; runs until SIGTERM
//   split-up     as up, with the link-up line written in two pieces
//   auth-failed  prints the refusal of the credentials, exits
//   exit         prints a line, exits
//   silent       prints nothing and runs until SIGTERM
//   stalled      prints that it is connecting, then runs until SIGTERM
// Each attempt leaves "pppd-attempt-<n>" there: its pid and the values read.
#include "tests/support/files/TestFiles.h"
#include "tests/support/pppd/PppdOptionReader.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOptionError = 2;

const std::map<std::string, int> kArgumentCounts = {
    {"plugin", 1},
    {"nodetach", 0},
    {"noauth", 0},
    {"refuse-eap", 0},
    {"lcp-echo-failure", 1},
    {"lcp-echo-interval", 1},
    {"novj", 0},
    {"ipcp-accept-local", 0},
    {"ipcp-accept-remote", 0},
    {"noipdefault", 0},
    {"ipv6cp-use-persistent", 0},
    {"remoteaddress", 1},
    {"defaultroute", 0},
    {"usepeerdns", 0},
    {"require-mppe", 0},
    {"name", 1},
    {"password", 1},
    {"debug", 0},
};

void say(const std::string& text) {
    (void)!write(STDOUT_FILENO, text.data(), text.size());
}

// Option name to its argument (empty for flags); false on an option pppd
// would refuse.
bool parseOptions(const std::string& text, std::map<std::string, std::string>& options) {
    const std::vector<std::string> words = readPppdWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto known = kArgumentCounts.find(words[i]);
        if (known == kArgumentCounts.end()) {
            std::fprintf(stderr, "pppd: unrecognized option '%s'\n", words[i].c_str());
            return false;
        }
        if (known->second == 1) {
            if (i + 1 >= words.size()) {
                std::fprintf(stderr, "pppd: too few parameters for option '%s'\n",
                             words[i].c_str());
                return false;
            }
            options[words[i]] = words[i + 1];
            ++i;
        } else {
            options[words[i]] = "";
        }
    }
    return true;
}

int nextAttempt(const fs::path& folder) {
    int attempt = 1;
    while (fs::exists(folder / ("pppd-attempt-" + std::to_string(attempt)))) {
        ++attempt;
    }
    return attempt;
}

std::string behaviourFor(const fs::path& folder, int attempt) {
    std::ifstream in(folder / "pppd-scenario");
    std::string line;
    std::string behaviour = "up";
    for (int n = 1; n <= attempt && std::getline(in, line); ++n) {
        behaviour = line;
    }
    return behaviour;
}

void recordAttempt(const fs::path& folder, int attempt,
                   const std::map<std::string, std::string>& options) {
    std::ofstream out(folder / ("pppd-attempt-" + std::to_string(attempt)), std::ios::binary);
    out << "pid\t" << getpid() << "\n";
    for (const char* key : {"remoteaddress", "name", "password"}) {
        const auto value = options.find(key);
        out << key << "\t" << (value == options.end() ? "" : value->second) << "\n";
    }
}

[[noreturn]] void stayUp() {
    for (;;) {
        pause();
    }
}

int play(const std::string& behaviour, const std::string& host) {
    if (behaviour == "silent") {
        stayUp();
    }
    say("using channel 42\n");
    say("pptp_start_client: connecting to " + host + "\n");
    if (behaviour == "up") {
        say("pptp_wait_input: Address added\nlocal  IP address 10.0.0.2\n");
        stayUp();
    }
    if (behaviour == "stalled") {
        stayUp();
    }
    if (behaviour == "split-up") {
        say("pptp_wait_input: Addr");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        say("ess added\n");
        stayUp();
    }
    if (behaviour == "auth-failed") {
        say("MS-CHAP authentication failed: E=691 Authentication failure\n");
        return 19;
    }
    say("Connection terminated.\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "file") {
        std::fprintf(stderr, "usage: pppd file <option file>\n");
        return kOptionError;
    }
    const fs::path optionFile = argv[2];
    std::map<std::string, std::string> options;
    if (!fs::is_regular_file(optionFile) || !parseOptions(readFile(optionFile), options)) {
        return kOptionError;
    }
    if (options["plugin"] != "PPTP.ppp") {
        std::fprintf(stderr, "pppd: Couldn't load plugin %s\n", options["plugin"].c_str());
        return kOptionError;
    }
    const fs::path folder = optionFile.parent_path();
    const int attempt = nextAttempt(folder);
    recordAttempt(folder, attempt, options);
    return play(behaviourFor(folder, attempt), options["remoteaddress"]);
}
