/*
 * Translates the numbers of NetworkManager's VPN state changes into connection statuses, PPP last
 * causes and log texts. The functions are plain lookups without shared state, and each has an
 * answer for a number it does not know.
 */
#include "Platform/SystemConfiguration/NetworkManager/NetworkManagerVpnState.h"

#include <iterator>

namespace NetworkManagerVpnState {

namespace {

// NetworkManager's VPN connection states.
enum : unsigned {
    kUnknown = 0,
    kPrepare = 1,
    kNeedAuth = 2,
    kConnect = 3,
    kIPConfigGet = 4,
    kActivated = 5,
    kFailed = 6,
    kDisconnected = 7,
};

// NetworkManager's reasons for a VPN state change.
enum : unsigned {
    kReasonConnectTimeout = 6,
    kReasonServiceStartTimeout = 7,
    kReasonLoginFailed = 10,
};

// pppd's exit causes.
constexpr int kCauseFatalError = 1;
constexpr int kCauseUserRequest = 5;
constexpr int kCausePeerDead = 15;
constexpr int kCauseAuthToPeerFailed = 19;

} // namespace

// States 1 to 4 all give "connecting", so progress between them does not show. Failure and
// disconnection give the same status; only the reason tells them apart.
std::optional<SCNetworkConnectionStatus> status(unsigned state) {
    switch (state) {
    case kPrepare:
    case kNeedAuth:
    case kConnect:
    case kIPConfigGet:
        return kSCNetworkConnectionConnecting;
    case kActivated:
        return kSCNetworkConnectionConnected;
    case kFailed:
    case kDisconnected:
        return kSCNetworkConnectionDisconnected;
    // State 0 and numbers above 7 give no status, rather than a false disconnection.
    default:
        return std::nullopt;
    }
}

// Several reasons share a cause: both timeouts, 6 and 7, become 15, and a reason not listed, such
// as 8, becomes 1.
int lastCause(unsigned reason) {
    switch (reason) {
    case kReasonLoginFailed:
        return kCauseAuthToPeerFailed;
    case kReasonUserDisconnected:
        return kCauseUserRequest;
    case kReasonConnectTimeout:
    case kReasonServiceStartTimeout:
        return kCausePeerDead;
    default:
        return kCauseFatalError;
    }
}

const char* reasonText(unsigned reason) {
    // Indexed by the reason's number, so the order must stay: 7 picks "the VPN service did not
    // start in time".
    static const char* const kTexts[] = {
        "unknown",
        "no reason given",
        "disconnected by the user",
        "the base network connection was interrupted",
        "the VPN service stopped unexpectedly",
        "the VPN service returned an invalid configuration",
        "the connection attempt timed out",
        "the VPN service did not start in time",
        "the VPN service failed to start",
        "no valid secrets",
        "invalid secrets",
        "the connection was removed",
    };
    return reason < std::size(kTexts) ? kTexts[reason] : "unknown";
}

} // namespace NetworkManagerVpnState
