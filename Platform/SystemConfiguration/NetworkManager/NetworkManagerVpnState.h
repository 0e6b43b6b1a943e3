#pragma once

#include "Platform/SystemConfiguration/SCNetworkConnectionStatus.h"

#include <optional>

// NetworkManager's VPN connection states and reasons, as the connection
// statuses and PPP last causes of the network configuration.
namespace NetworkManagerVpnState {

// NetworkManager's reasons for a VPN state change that the backend gives itself.
inline constexpr unsigned kReasonUserDisconnected = 2;
inline constexpr unsigned kReasonServiceStartFailed = 8;

// None for NetworkManager's unknown state.
std::optional<SCNetworkConnectionStatus> status(unsigned state);
// The PPP last cause of a connection that ended for `reason`.
int lastCause(unsigned reason);
// What NetworkManager's reason says, for the log.
const char* reasonText(unsigned reason);

} // namespace NetworkManagerVpnState
