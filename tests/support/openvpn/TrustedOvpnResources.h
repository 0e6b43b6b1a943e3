#pragma once

#include "tests/support/files/TrustedFolder.h"

#include <string>

// A copy of the build's ovpn resources (the openvpn link and the scripts) in a
// fresh root-owned folder under /run, which the helper's trusted-program check
// accepts wherever the build tree lies (a checkout under /tmp would not pass).
// `folderName` may hold blanks and quotes; removed again at the end.
class TrustedOvpnResources {
public:
    explicit TrustedOvpnResources(const std::string& folderName = "ovpn");
    TrustedOvpnResources(const TrustedOvpnResources&) = delete;
    TrustedOvpnResources& operator=(const TrustedOvpnResources&) = delete;

    const std::string& folder() const { return folder_; }
    std::string program() const { return folder_ + "/openvpn"; }

private:
    TrustedFolder root_;
    std::string folder_;
};
