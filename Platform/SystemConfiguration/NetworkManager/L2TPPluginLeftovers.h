#pragma once

#include <string>

// What NetworkManager's L2TP plug-in leaves behind after a connection of
// the profile `uuid`: the pre-shared key in its own secrets file, the line
// that includes that file in the IPsec secrets, and its run folder. The
// plug-in writes them at each start and never removes them.
struct L2TPPluginLeftovers {
    std::string secretsFile = "/etc/ipsec.d/ipsec.nm-l2tp.secrets";
    std::string secretsIndex = "/etc/ipsec.secrets";
    std::string runDirectory = "/run";

    // Removes them; call only when no L2TP connection of the plug-in runs.
    // Logs what it removed and what it could not.
    void remove(const std::string& uuid) const;
};
