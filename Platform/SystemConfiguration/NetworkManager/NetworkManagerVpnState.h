#pragma once

#include "Platform/SystemConfiguration/SCNetworkConnectionStatus.h"

#include <optional>

// NetworkManager's VPN connection states and reasons, as the connection
// statuses and PPP last causes of the network configuration.
namespace NetworkManagerVpnState {

// None for NetworkManager's unknown state.
std::optional<SCNetworkConnectionStatus> status(unsigned state);
// The PPP last cause of a connection that ended for `reason`.
int lastCause(unsigned reason);

} // namespace NetworkManagerVpnState
