/*
 * Gives the connection states fixed integer values, with the invalid state below zero.
 */
#pragma once

enum SCNetworkConnectionStatus : int {
    kSCNetworkConnectionInvalid = -1,
    kSCNetworkConnectionDisconnected = 0,
    kSCNetworkConnectionConnecting = 1,
    kSCNetworkConnectionConnected = 2,
    kSCNetworkConnectionDisconnecting = 3,
};
