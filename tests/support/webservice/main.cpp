// The development web service: the VPN service's web API with fixture data,
// on 127.0.0.1 only.
//   kavrin_dev_webservice [--port N] [--server-hosts HOST,HOST,...]
// --port 0 picks a free port; --server-hosts spreads the servers over those
// hosts in turn (default: every server at the fixture's vpnHost).
#include "tests/support/webservice/ApiRoutes.h"
#include "tests/support/webservice/FixtureData.h"
#include "tests/support/webservice/FlagImages.h"

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultPort = 8765;

struct Options {
    int port = kDefaultPort;
    std::vector<std::string> serverHosts;
};

// `used` tells where the number stopped, and the text must end there: "80x" stops at 2 and is
// refused. Text without digits, or too large for an int, throws and is refused as well. `port` may
// already be overwritten when the answer is false, as with 70000.
bool parsePort(const char* text, int& port) {
    try {
        size_t used = 0;
        port = std::stoi(text, &used);
        return text[used] == '\0' && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> hostsOf(const std::string& list) {
    std::vector<std::string> hosts;
    std::istringstream words(list);
    for (std::string host; std::getline(words, host, ',');) {
        // Empty pieces are dropped, so "a,,b" gives two hosts and an empty list gives none, which
        // means the fixture's own host.
        if (!host.empty()) {
            hosts.push_back(host);
        }
    }
    return hosts;
}

bool parse(int argc, char** argv, Options& options) {
    // Options are read in pairs of name and value; a repeated option overrides the earlier one.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            if (!parsePort(argv[i + 1], options.port)) {
                return false;
            }
        } else if (std::strcmp(argv[i], "--server-hosts") == 0) {
            options.serverHosts = hostsOf(argv[i + 1]);
        } else {
            return false;
        }
    }
    // argv[0] and complete pairs make an odd count. A lone "--port" gives argc 2: the loop never
    // runs, and the command line is refused here.
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--port N] [--server-hosts HOST,HOST,...]\n", argv[0]);
        return 2;
    }
    const int port = options.port;
    try {
        // Both constructors throw on bad data, which ends the program before it opens a port. The
        // flags need the fixture's ISO codes, so the fixture comes first.
        const FixtureData fixture(KAVRIN_WEBSERVICE_DATA_DIR, options.serverHosts);
        const FlagImages flags(KAVRIN_ISO_FLAGS_DIR, fixture.isoByCountryKey());
        ApiRoutes routes(fixture, flags);
        httplib::Server server;
        routes.install(server);
        // Both ways of binding give the port in use, or a negative number on failure.
        const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                    : (server.bind_to_port("127.0.0.1", port) ? port : -1);
        if (bound < 0) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
            return 1;
        }
        std::printf("listening on %d\n", bound);
        // A piped stdout is buffered and the next call blocks while the server runs, so without
        // the flush a reader would not learn the port.
        std::fflush(stdout);
        return server.listen_after_bind() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
