// raw_writer: an unsigned program that writes on a connection the helper
// admitted for another program.
//   raw_writer connect-write-exec <socket> <frame-hex> <program> [args...]
//     connects, writes the frame at once, then executes <program> in place;
//     the connection stays open in it.
//   raw_writer write-on <fd> <frame-hex>
//     writes the frame on the inherited connection <fd>, then prints "reply"
//     when an answer comes or "closed" when the helper ends the connection.
#include "Platform/Xpc/XpcSocketIO.h"
#include "tests/support/helper/Hex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int connectWriteExec(char** argv) {
    sockaddr_un address;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (!xpcsocket::unixAddress(argv[2], address) ||
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !xpcsocket::writeAll(fd, fromHex(argv[3]))) {
        std::perror("raw_writer");
        return 1;
    }
    execv(argv[4], argv + 4);
    std::perror("raw_writer");
    return 1;
}

int writeOn(char** argv) {
    const int fd = std::atoi(argv[2]);
    xpcsocket::writeAll(fd, fromHex(argv[3]));
    timeval bound{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    char byte = 0;
    const ssize_t got = recv(fd, &byte, 1, 0);
    const bool closed = got == 0 || (got < 0 && errno == ECONNRESET);
    std::puts(got > 0 ? "reply" : closed ? "closed" : "no answer in time");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "connect-write-exec" && argc >= 5) {
        return connectWriteExec(argv);
    }
    if (mode == "write-on" && argc == 4) {
        return writeOn(argv);
    }
    std::fprintf(stderr, "usage: see the source\n");
    return 2;
}
