/*
 * Runs jobs on detached threads. run queues a job for a waiting thread or starts a new one, and
 * work loops between running a job and waiting for the next. Threads share ownership of State, so
 * it outlives the pool while they finish.
 */
#include "Platform/Xpc/XpcPeerThreads.h"

#include <system_error>
#include <thread>

XpcPeerThreads::XpcPeerThreads() : state_(std::make_shared<State>()) {}

XpcPeerThreads::~XpcPeerThreads() {
    MutexLock lock(state_->mutex);
    state_->closed = true;
    state_->handedOver.notifyAll();
}

bool XpcPeerThreads::run(Job job) {
    {
        MutexLock lock(state_->mutex);
        if (state_->idle > 0) {
            // Lowered here, not by the woken thread, so with one idle thread a second run starts a
            // new thread.
            --state_->idle;
            state_->jobs.push_back(std::move(job));
            state_->handedOver.notifyOne();
            return true;
        }
    }
    try {
        std::thread([state = state_, job = std::move(job)]() mutable {
            work(state, std::move(job));
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void XpcPeerThreads::work(const std::shared_ptr<State>& state, Job job) {
    for (;;) {
        job();
        // Releases what the job captured, such as its peer, before a wait without end.
        job = nullptr;
        MutexLock lock(state->mutex);
        if (state->closed || state->idle >= kKeptThreads) {
            return;
        }
        ++state->idle;
        state->handedOver.wait(
            lock, [&]() REQUIRES(state->mutex) { return state->closed || !state->jobs.empty(); });
        if (state->jobs.empty()) {
            return;
        }
        job = std::move(state->jobs.front());
        state->jobs.pop_front();
    }
}
