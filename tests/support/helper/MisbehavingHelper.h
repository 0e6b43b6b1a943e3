#pragma once

#include "Platform/Xpc/XpcDictionary.h"
#include "Shared/Protocol/Xpc.pb.h"
#include "tests/support/files/TestFolder.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in helper on a real socket that answers every request as the
// helper would (version 1.0, paths accepted, disconnected, connect refused),
// except requests of one type, which it answers in a way the real helper never
// does.
class MisbehavingHelper {
public:
    enum class Misbehaviour {
        NeverAnswers,
        AnswersAnotherMessageId,
        AnswersUndecodable,
    };

    MisbehavingHelper(Misbehaviour misbehaviour, kavrin::Type target);
    ~MisbehavingHelper();
    MisbehavingHelper(const MisbehavingHelper&) = delete;
    MisbehavingHelper& operator=(const MisbehavingHelper&) = delete;

    const std::string& socketPath() const { return socketPath_; }
    // Blocks until a request of the target type has come (bounded); false
    // when none did.
    bool waitForTargetRequest();

private:
    void acceptClients();
    void serve(int client);
    void answer(int client, const XpcDictionary& request);

    const Misbehaviour misbehaviour_;
    const kavrin::Type target_;
    TestFolder directory_;
    std::string socketPath_;
    int listening_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable targetCame_;
    int targetRequests_ = 0;
    std::vector<int> clients_;
    std::vector<std::thread> servers_;
};
