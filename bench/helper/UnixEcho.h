#pragma once

#include <cstddef>
#include <string>
#include <thread>

// The floor of a round trip: a Unix-socket server that reads `requestSize`
// bytes and writes `replySize` bytes back, and a blocking client of it.
class UnixEcho {
public:
    UnixEcho(std::size_t requestSize, std::size_t replySize);
    ~UnixEcho();
    UnixEcho(const UnixEcho&) = delete;
    UnixEcho& operator=(const UnixEcho&) = delete;

    // One request out, its reply read in full.
    void roundTrip();

private:
    void serve(int listening);

    const std::string request_;
    const std::size_t replySize_;
    std::string path_;
    int client_ = -1;
    std::thread server_;
};
