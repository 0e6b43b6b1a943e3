#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Sits on a service socket in front of a real helper's socket and passes every
// message both ways, noting the type of each request and the connection it
// came on. It can also play a helper that answers Pathes with Fail, which the
// real helper never does. The helper sees this process as its peer.
class RecordingRelay {
public:
    struct Request {
        kavrin::Type type;
        int connection; // 0 for the first connection accepted, then 1, ...
    };

    RecordingRelay(std::string listenPath, std::string upstreamPath);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    // From now on Pathes requests are answered here, with Fail.
    void answerPathesWithFail();
    std::vector<Request> requests() const;
    std::vector<kavrin::Type> requestTypes() const;

private:
    void acceptClients();
    void forwardRequests(int client, int upstream, int connection);
    void forwardReplies(int upstream, int client, int connection);
    bool writeToClient(int connection, int client, const std::string& frame);

    const std::string upstreamPath_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    bool failPathes_ = false;
    std::vector<Request> requests_;
    std::vector<int> sockets_;
    std::vector<std::thread> pumps_;
    std::vector<std::unique_ptr<std::mutex>> clientWrites_;
};
