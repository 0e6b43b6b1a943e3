/*
 * Creates the folder if needed and writes the scripts of kOpenVPNScriptDigests into it one by one,
 * stopping at the first failure, so earlier scripts may then be new while later ones are still
 * old.
 */
#include "Helper/VPNConnectionManager/OpenVPNScriptFolder.h"

#include "OpenVPNScriptDigests.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Log/Log.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool installOpenVPNScripts(const std::string& folder) {
    // mkdir makes one level only, so the parent has to exist. A folder already there is accepted
    // and keeps its mode.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        Log::notice("Failed to create '%s' dir: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    for (const auto& script : kOpenVPNScriptDigests) {
        const std::string path = folder + "/" + script.name;
        std::string error;
        if (!writeFileAtomic(path, script.content, 0755, error)) {
            Log::notice("Failed to install '%s': %s", path.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}
