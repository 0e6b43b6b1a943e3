#pragma once

#include "Platform/Threading/ConditionVariable.h"
#include "Platform/Threading/Mutex.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

// The threads that run peers, one peer at a time each. A thread whose peer
// has ended waits for the next one (at most kKeptThreads wait, with no
// timeout, so an idle service has no wake-ups): a new peer then starts on a
// thread whose stack and heap are already in place instead of a new thread.
class XpcPeerThreads {
public:
    using Job = std::function<void()>;

    static constexpr std::size_t kKeptThreads = 4;

    XpcPeerThreads();
    ~XpcPeerThreads(); // waiting threads end; running ones end after their job
    XpcPeerThreads(const XpcPeerThreads&) = delete;
    XpcPeerThreads& operator=(const XpcPeerThreads&) = delete;

    // False when no thread could be started for `job` (the system is out of
    // threads or memory); the job is then dropped unrun.
    bool run(Job job);

private:
    struct State {
        Mutex mutex;
        ConditionVariable handedOver;
        std::deque<Job> jobs GUARDED_BY(mutex);
        std::size_t idle GUARDED_BY(mutex) = 0; // waiting threads not yet handed a job
        bool closed GUARDED_BY(mutex) = false;
    };

    static void work(const std::shared_ptr<State>& state, Job job);

    const std::shared_ptr<State> state_;
};
