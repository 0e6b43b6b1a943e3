// The listener's admission bound: a peer whose check outlives it is
// cancelled, and the listener then waits quietly for the check to return.
#include "Platform/Xpc/XpcListener.h"
#include "Platform/Xpc/XpcTerminationSignal.h"
#include "tests/support/files/TrustedFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int connectTo(const std::string& path) {
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(client);
        return -1;
    }
    return client;
}

TEST(XpcListenerTest, APeerWhoseCheckOutlivesTheBoundIsCancelledAndNothingSpins) {
    std::string error;
    ASSERT_TRUE(XpcTerminationSignal::install(error)) << error;
    TrustedFolder folder;
    auto listener = XpcListener::create(folder.path().string(), "listener-test", error);
    ASSERT_TRUE(listener) << error;
    std::promise<void> checkMayReturn;
    const std::shared_future<void> released = checkMayReturn.get_future().share();
    listener->setPeerHandler([released](const std::shared_ptr<XpcSocketPeer>&) {
        released.wait(); // a check that never resumes its peer in time
    });
    std::thread loop([&listener] { listener->run(); });

    const int client = connectTo(folder.path().string() + "/listener-test");
    ASSERT_GE(client, 0);
    // The cancellation shuts the peer's socket: the client reads its end.
    char byte = 0;
    EXPECT_EQ(read(client, &byte, 1), 0);

    // The check is still running; the listener must not loop meanwhile.
    const double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(processCpuSeconds() - before, 0.25);

    checkMayReturn.set_value();
    close(client);
    raise(SIGTERM);
    loop.join();
}

} // namespace
