#include "Shared/Channel/HelperSocket.h"

#include "ChannelSettings.h"

#include <cstdlib>

std::string helperSocketDirectory() {
    const char* overridden = std::getenv("KAVRIN_SOCKET_DIR");
    return overridden != nullptr && *overridden != '\0' ? overridden : kHelperSocketDir;
}

std::string helperSocketPath() {
    return helperSocketDirectory() + "/" + kXPCServiceIdentifier;
}
