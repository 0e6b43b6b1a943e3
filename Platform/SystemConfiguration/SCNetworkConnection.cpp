/*
 * Follows one service's connection through the backend and hands its status changes to a callback.
 * Creation registers an observer; a change to this service goes to statusChanged(), which queues
 * work on the scheduled run loop, and that work checks the schedule again before it calls back.
 * The mutex guards the loop and the schedule count, which the scheduling calls, the delivering
 * thread and the queued work share. Status queries, start and stop go straight to the backend
 * without it.
 */
#include "Platform/SystemConfiguration/SCNetworkConnection.h"

#include "Platform/SystemConfiguration/SCError.h"

#include "Platform/Log/Log.h"

SCNetworkConnection::SCNetworkConnection(const NetworkSystem& system, std::string serviceID,
                                         SCNetworkConnectionCallBack callback, void* info)
    : backend_(system.backend), serviceID_(std::move(serviceID)), callback_(callback), info_(info) {
}

std::shared_ptr<SCNetworkConnection>
SCNetworkConnection::createWithServiceID(const NetworkSystem& system, std::string serviceID,
                                         SCNetworkConnectionCallBack callback,
                                         const SCNetworkConnectionContext& context) {
    if (!system.backend || serviceID.empty() || !callback || context.version != 0) {
        setSCError(kSCStatusInvalidArgument);
        return nullptr;
    }
    std::shared_ptr<SCNetworkConnection> connection(
        new SCNetworkConnection(system, std::move(serviceID), callback, context.info));
    // Not a reference to own: the delivering thread would then destroy a
    // connection let go of meanwhile. The destructor removes the observer,
    // which waits for a delivery under way, so the pointer outlives it.
    SCNetworkConnection* const self = connection.get();
    connection->observerToken_ = connection->backend_->addObserver(
        [self](const std::string& serviceID, SCNetworkConnectionStatus status) {
            // The observer is told the service ID with each change, so changes of other services
            // are dropped here.
            if (serviceID == self->serviceID_) {
                self->statusChanged(status);
            }
        });
    return connection;
}

SCNetworkConnection::~SCNetworkConnection() {
    backend_->removeObserver(observerToken_);
}

void SCNetworkConnection::statusChanged(SCNetworkConnectionStatus status) {
    MutexLock guard(mutex_);
    if (!loop_) {
        return;
    }
    // The weak reference lets a connection be destroyed while work is still queued for it; the
    // work then does nothing.
    loop_->perform([weak = weak_from_this(), schedule = schedule_, status] {
        const auto connection = weak.lock();
        if (!connection) {
            return;
        }
        {
            MutexLock inner(connection->mutex_);
            // A loop being set is not enough: work queued at schedule 1 must not run after
            // unscheduling (2) and scheduling again (3).
            if (!connection->loop_ || schedule != connection->schedule_) {
                return;
            }
        }
        // Called after the lock is released, so that the callback may itself schedule or
        // unschedule, which takes the mutex.
        connection->callback_(*connection, status, connection->info_);
    });
}

bool SCNetworkConnection::scheduleWithRunLoop(const std::shared_ptr<RunLoop>& loop) {
    MutexLock guard(mutex_);
    // One loop at a time: scheduling again fails, even on the same loop, until the connection is
    // unscheduled.
    if (!loop || loop_) {
        setSCError(kSCStatusInvalidArgument);
        return false;
    }
    loop_ = loop;
    ++schedule_;
    return true;
}

bool SCNetworkConnection::unscheduleFromRunLoop(const std::shared_ptr<RunLoop>& loop) {
    MutexLock guard(mutex_);
    if (!loop || loop_ != loop) {
        setSCError(kSCStatusInvalidArgument);
        return false;
    }
    loop_.reset();
    ++schedule_;
    return true;
}

SCNetworkConnectionStatus SCNetworkConnection::getStatus() const {
    return backend_->status(serviceID_);
}

bool SCNetworkConnection::start(const nlohmann::json& userOptions) {
    std::string error;
    if (!backend_->start(serviceID_, userOptions, error)) {
        Log::notice("VPN connection not started: %s", error.c_str());
        setSCError(kSCStatusFailed);
        return false;
    }
    return true;
}

bool SCNetworkConnection::stop() {
    std::string error;
    if (!backend_->stop(serviceID_, error)) {
        Log::notice("VPN connection not stopped: %s", error.c_str());
        setSCError(kSCStatusFailed);
        return false;
    }
    return true;
}

nlohmann::json SCNetworkConnection::copyExtendedStatus() const {
    nlohmann::json extended = backend_->extendedStatus(serviceID_);
    // The null is still returned; the error only tells the caller why.
    if (extended.is_null()) {
        setSCError(kSCStatusNoKey);
    }
    return extended;
}
