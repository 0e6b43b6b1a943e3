/*
 * Joins the socket folder, looked up anew on each call, and the service identifier.
 */
#include "Shared/Channel/HelperSocket.h"

#include "ChannelSettings.h"
#include "Shared/Channel/ProductEnvironment.h"

#include <cstdlib>

std::string helperSocketDirectory() {
    const char* overridden = std::getenv(kSocketDirectoryVariable);
    // An empty value counts as unset; it would otherwise put the socket directly below "/".
    return overridden != nullptr && *overridden != '\0' ? overridden : kHelperSocketDir;
}

std::string helperSocketPath() {
    return helperSocketDirectory() + "/" + kXPCServiceIdentifier;
}
