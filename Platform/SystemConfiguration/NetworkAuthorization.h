#pragma once

// The right to change the network configuration. The helper holds it by
// running as root.
class NetworkAuthorization {
public:
    static constexpr int errAuthorizationSuccess = 0;
    static constexpr int errAuthorizationDenied = -60005;

    // errAuthorizationDenied for a process that is not root.
    static int create(NetworkAuthorization& authorization);
    bool isValid() const { return valid_; }

private:
    bool valid_ = false;
};
