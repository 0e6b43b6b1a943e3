// A stand-in for a helper of an earlier build, from before the helper greeted
// its clients: it listens on the helper's socket, sends nothing unasked and
// ends a client that sent no message within 10 s, as that build did. It logs
// what each client did, so that a test can tell whether a client spoke first.
#include "ChannelSettings.h"
#include "Platform/Log/Log.h"
#include "Platform/Xpc/XpcListeningSocket.h"
#include "Shared/Channel/HelperSocket.h"
#include "Shared/Channel/ProductEnvironment.h"

#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kFirstMessageMilliseconds = 10000;

void serve(int client) {
    pollfd watched{client, POLLIN, 0};
    const int ready = poll(&watched, 1, kFirstMessageMilliseconds);
    char byte = 0;
    if (ready == 0) {
        Log::line("Ended a client that sent no message in time");
    } else if (recv(client, &byte, 1, MSG_PEEK) > 0) {
        Log::line("A client sent a message");
    } else {
        Log::line("A client left without a message");
    }
    close(client);
}

} // namespace

int main() {
    Log::setMirrorToStderr(logMirrorRequested());
    Log::open("KavrinHelper", true);
    std::string error;
    const int listening =
        openXpcListeningSocket(helperSocketDirectory(), kXPCServiceIdentifier, error);
    if (listening < 0) {
        Log::notice("Cannot listen: %s", error.c_str());
        return 1;
    }
    for (;;) {
        const int client = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            std::thread(serve, client).detach();
        }
    }
}
