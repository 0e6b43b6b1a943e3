// kavrin-icmp-probe HOST: sets up an echo client of HOST, sends one request
// and prints the socket kind and the first result ("datagram reply"), or
// "set-up failed: ERROR".
#include "tests/support/icmp/EchoEventLog.h"

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HOST\n", argv[0]);
        return 2;
    }
    EchoEventLog log;
    IcmpEchoClient client(argv[1]);
    client.setReceiver(&log);
    std::optional<std::string> error;
    client.setUp([&](bool success, const std::string& text) { error = success ? "" : text; });
    runUntil([&] { return error.has_value(); });
    if (!error || !error->empty()) {
        std::printf("set-up failed: %s\n", error.value_or("no completion").c_str());
        return 1;
    }
    client.sendEchoRequest();
    runUntil([&] { return log.events.size() >= 2; });
    const bool datagram = client.socketKind() == IcmpSocket::Kind::Datagram;
    std::printf("%s %s\n", datagram ? "datagram" : "raw",
                log.events.size() >= 2 ? log.events[1].kind.c_str() : "nothing");
    return 0;
}
