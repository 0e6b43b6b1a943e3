#pragma once

#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

// A road that brings up no real tunnel but follows the road contract: it
// stores its worker before starting it, sets the connected server when "up",
// and its worker's body waits for cancellation, then clears the server.
class TestRoad : public VPNRoad {
public:
    // What the next Connect does.
    bool comesUp = true;
    std::optional<kavrin::ExtStatus> failureStatus = kavrin::OtherFailed; // none: left unset
    bool teardownSucceeds = true;
    // When set, the before-start step tells `entered` and waits for `release`.
    std::optional<std::shared_future<void>> release;
    std::promise<void> entered;

    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override {
        connectedWhenCalled.push_back(manager.isConnected());
        auto worker = std::make_shared<ClientThread>(
            [this, &manager](ClientThread& self) {
                self.waitUntilCancelled();
                manager.clearConnectedServer();
                return teardownSucceeds;
            },
            [this] {
                if (release) {
                    entered.set_value();
                    release->wait();
                }
                return comesUp;
            });
        {
            std::lock_guard guard(mutex_);
            workers_.push_back(worker);
        }
        manager.setClientThread(worker);
        worker->start();
        if (!worker->isStarted()) {
            if (failureStatus) {
                manager.setExtStatus(*failureStatus);
            }
            return false;
        }
        manager.setConnectedServer(server);
        manager.setExtStatus(kavrin::Success);
        return true;
    }

    int connects() const {
        std::lock_guard guard(mutex_);
        return static_cast<int>(workers_.size());
    }

    // Workers of any Connect of this road whose body has started and not ended.
    int liveWorkers() const {
        std::lock_guard guard(mutex_);
        int live = 0;
        for (const auto& weakWorker : workers_) {
            const auto worker = weakWorker.lock();
            live += worker && worker->isStarted() &&
                    worker->lockCondition() == ClientThread::kStartCondition;
        }
        return live;
    }

    // Whether the manager was still connected when each Connect reached this road.
    std::vector<bool> connectedWhenCalled;

private:
    mutable std::mutex mutex_;
    // Weak: the manager decides how long a worker lives, and a worker must not
    // outlive the manager its body uses.
    std::vector<std::weak_ptr<ClientThread>> workers_;
};

// A manager on three test roads, with the roads still at hand.
struct TestRoads {
    TestRoad* pptp = new TestRoad;
    TestRoad* l2tp = new TestRoad;
    TestRoad* openvpn = new TestRoad;
    VPNConnectionManager manager{VPNRoads{std::unique_ptr<VPNRoad>(pptp),
                                          std::unique_ptr<VPNRoad>(l2tp),
                                          std::unique_ptr<VPNRoad>(openvpn)}};

    int liveWorkers() const {
        return pptp->liveWorkers() + l2tp->liveWorkers() + openvpn->liveWorkers();
    }
};

inline constexpr char kPassword[] = "pw-never-logged";

inline kavrin::Server makeServer(kavrin::Protocol protocol,
                                 const std::string& dns = "vpn.example") {
    kavrin::Server server;
    server.set_id(7);
    server.set_country("de");
    server.set_name("Frankfurt");
    server.set_dns(dns);
    server.set_port(1194);
    server.set_protocol(protocol);
    server.set_login("user");
    server.set_password(kPassword);
    return server;
}
