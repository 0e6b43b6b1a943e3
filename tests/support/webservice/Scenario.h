#pragma once

#include <mutex>
#include <string>

// Which of the service's routes a reply belongs to.
enum class RouteKind { List, Flag, Form, Page };

struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The failure scenario that tests switch the service into; "normal" serves the fixture.
class Scenario {
public:
    static bool isKnown(const std::string& name);

    void set(const std::string& name);
    std::string name() const;
    // The reply to send instead of `normal` under the current scenario
    // (after a delay under "slow").
    Reply apply(RouteKind kind, Reply normal) const;

private:
    mutable std::mutex mutex_;
    std::string name_ = "normal";
};
