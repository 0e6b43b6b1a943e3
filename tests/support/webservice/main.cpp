// The development web service: the VPN service's web API with fixture data,
// on 127.0.0.1 only. Usage: kavrin_dev_webservice [--port N]  (0 picks a free port)
#include "tests/support/webservice/ApiRoutes.h"
#include "tests/support/webservice/FixtureData.h"
#include "tests/support/webservice/FlagImages.h"

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr int kDefaultPort = 8765;

bool parsePort(int argc, char** argv, int& port) {
    port = kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") != 0 || i + 1 >= argc) {
            return false;
        }
        try {
            size_t used = 0;
            port = std::stoi(argv[++i], &used);
            if (argv[i][used] != '\0' || port < 0 || port > 65535) {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    if (!parsePort(argc, argv, port)) {
        std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
        return 2;
    }
    try {
        const FixtureData fixture(KAVRIN_WEBSERVICE_DATA_DIR);
        const FlagImages flags(KAVRIN_ISO_FLAGS_DIR, fixture.isoByCountryKey());
        ApiRoutes routes(fixture, flags);
        httplib::Server server;
        routes.install(server);
        const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                    : (server.bind_to_port("127.0.0.1", port) ? port : -1);
        if (bound < 0) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
            return 1;
        }
        std::printf("listening on %d\n", bound);
        std::fflush(stdout);
        return server.listen_after_bind() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
