#pragma once

#include "Platform/SystemConfiguration/NetworkSystem.h"
#include "Platform/SystemConfiguration/RunLoop.h"
#include "Platform/SystemConfiguration/SCNetworkConnectionStatus.h"
#include "Platform/Threading/Mutex.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class SCNetworkConnection;

using SCNetworkConnectionCallBack = void (*)(SCNetworkConnection& connection,
                                             SCNetworkConnectionStatus status, void* info);

struct SCNetworkConnectionContext {
    int version = 0;
    void* info = nullptr;
};

// The connection of one network service. Status changes reach the callback
// only while the connection is scheduled on a run loop, and run on that
// loop's thread; a change that arrives after unscheduling is dropped even if
// it was queued before. Destroying the connection waits for a status change
// being delivered to it on another thread. Failures set SCError().
class SCNetworkConnection : public std::enable_shared_from_this<SCNetworkConnection> {
public:
    static std::shared_ptr<SCNetworkConnection>
    createWithServiceID(const NetworkSystem& system, std::string serviceID,
                        SCNetworkConnectionCallBack callback,
                        const SCNetworkConnectionContext& context);
    ~SCNetworkConnection();
    SCNetworkConnection(const SCNetworkConnection&) = delete;
    SCNetworkConnection& operator=(const SCNetworkConnection&) = delete;

    const std::string& serviceID() const { return serviceID_; }
    bool scheduleWithRunLoop(const std::shared_ptr<RunLoop>& loop);
    bool unscheduleFromRunLoop(const std::shared_ptr<RunLoop>& loop);
    SCNetworkConnectionStatus getStatus() const;
    bool start(const nlohmann::json& userOptions);
    bool stop();
    // Null when the backend has no detail.
    nlohmann::json copyExtendedStatus() const;

private:
    SCNetworkConnection(const NetworkSystem& system, std::string serviceID,
                        SCNetworkConnectionCallBack callback, void* info);
    void statusChanged(SCNetworkConnectionStatus status) EXCLUDES(mutex_);

    const std::shared_ptr<SCConnectionBackend> backend_;
    const std::string serviceID_;
    const SCNetworkConnectionCallBack callback_;
    void* const info_;
    int observerToken_ = 0;
    mutable Mutex mutex_;
    std::shared_ptr<RunLoop> loop_ GUARDED_BY(mutex_);
    // Counts schedule changes, so that work queued under an earlier schedule
    // can tell it is stale.
    unsigned schedule_ GUARDED_BY(mutex_) = 0;
};
