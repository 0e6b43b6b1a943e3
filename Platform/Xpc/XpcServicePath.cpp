/*
 * Joins directory and service name with a slash, treating an override that is set but empty as
 * unset.
 */
#include "Platform/Xpc/XpcServicePath.h"

#include "ChannelSettings.h"

#include <cstdlib>

std::string xpcSocketDirectory() {
    const char* overridden = std::getenv("KAVRIN_SOCKET_DIR");
    return overridden != nullptr && *overridden != '\0' ? overridden : kHelperSocketDir;
}

std::string xpcServiceSocketPath(const std::string& serviceName) {
    return xpcSocketDirectory() + "/" + serviceName;
}
