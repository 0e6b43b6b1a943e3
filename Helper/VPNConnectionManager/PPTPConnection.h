#pragma once

#include "Helper/VPNConnectionManager/VPNRoad.h"

#include <chrono>
#include <functional>
#include <string>

class Cancellation;
class PPPDConfigUtils;

// The PPTP road: runs pppd with the option file as a child of the helper, up
// to five times with a pause after each failed attempt. The running pppd is
// the live tunnel; the worker ends it on Disconnect. The program is the
// helper's own pin, never the path a Pathes request named (that request only
// has to have been made); the helper's cancellation ends every wait.
class PPTPConnection : public VPNRoad {
public:
    using Pause = std::function<void(std::chrono::milliseconds, Cancellation&)>;
    static constexpr int kMaxAttempts = 5;
    static constexpr std::chrono::milliseconds kPauseAfterFailure = std::chrono::seconds(10);
    // How long one attempt may wait for the link before pppd is stopped.
    static constexpr std::chrono::milliseconds kAttemptLimit = std::chrono::seconds(60);
    static constexpr const char* kLinkUpLine = "pptp_wait_input: Address added";
    static constexpr const char* kAuthFailedText = "authentication failed";

    // `pause` waits between attempts (tests pass one that does not sleep).
    PPTPConnection(PPPDConfigUtils& configUtils, std::string program, Pause pause = sleepFor,
                   std::chrono::milliseconds attemptLimit = kAttemptLimit);

    bool connect(const kavrin::Server& server, VPNConnectionManager& manager) override;

private:
    static void sleepFor(std::chrono::milliseconds duration, Cancellation& cancellation);

    PPPDConfigUtils& configUtils_;
    const std::string program_;
    const Pause pause_;
    const std::chrono::milliseconds attemptLimit_;
};
