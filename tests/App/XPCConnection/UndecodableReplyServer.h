#pragma once

#include "tests/support/files/TestFolder.h"

#include <string>
#include <thread>

// A stand-in service that answers its first request with a "response" that is
// no XPCResponse, which the real helper never does.
class UndecodableReplyServer {
public:
    UndecodableReplyServer();
    ~UndecodableReplyServer();
    UndecodableReplyServer(const UndecodableReplyServer&) = delete;
    UndecodableReplyServer& operator=(const UndecodableReplyServer&) = delete;

    const std::string& socketPath() const { return socketPath_; }

private:
    void serve();

    TestFolder directory_;
    std::string socketPath_;
    int listening_ = -1;
    std::thread thread_;
};
