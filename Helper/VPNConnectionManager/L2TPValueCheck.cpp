#include "Helper/VPNConnectionManager/L2TPValueCheck.h"

#include <algorithm>
#include <string>

namespace {

// The longest host name DNS can carry.
constexpr std::size_t kMaxGatewayLength = 253;
// pppd keeps names and secrets in buffers of 256 bytes with the final NUL.
constexpr std::size_t kMaxCredentialLength = 255;

bool isGatewayCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

} // namespace

const char* refusedL2TPField(const kavrin::Server& server) {
    const std::string& gateway = server.dns();
    if (gateway.empty() || gateway.size() > kMaxGatewayLength ||
        !std::all_of(gateway.begin(), gateway.end(), isGatewayCharacter)) {
        return "dns";
    }
    if (server.login().size() > kMaxCredentialLength) {
        return "login";
    }
    if (server.password().size() > kMaxCredentialLength) {
        return "password";
    }
    return nullptr;
}
