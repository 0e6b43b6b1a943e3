#include "Helper/VPNConnectionManager/Config/ConfigValueCheck.h"

#include <string>
#include <string_view>
#include <utility>

namespace {

// Quotes, the escape and the comment sign would let an unquoted host swallow
// or reshape what follows it in both pppd's and openvpn's option files.
bool isOneToken(const std::string& value) {
    if (value.empty()) {
        return false;
    }
    for (const unsigned char c : value) {
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '#') {
            return false;
        }
    }
    return true;
}

// A NUL would end the value early wherever it is read as a C string.
bool holdsLineBreakOrNul(const std::string& value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// A host name's longest text form; an address literal is shorter.
constexpr std::size_t kMaxHost = 253;
// pppd keeps at most MAXNAMELEN - 1 and MAXSECRETLEN - 1 bytes and silently
// drops the rest; openvpn gets the same bound, the credentials being one.
constexpr std::size_t kMaxCredential = 255;
constexpr int kMaxPort = 65535;

} // namespace

const char* refusedServerField(const kavrin::Server& server) {
    if (!isOneToken(server.dns())) {
        return "dns";
    }
    if (holdsLineBreakOrNul(server.login())) {
        return "login";
    }
    if (holdsLineBreakOrNul(server.password())) {
        return "password";
    }
    return nullptr;
}

const char* overlongServerField(const kavrin::Server& server, std::size_t& limit) {
    const std::pair<const char*, std::size_t> fields[] = {
        {"dns", server.dns().size() > kMaxHost ? kMaxHost : 0},
        {"login", server.login().size() > kMaxCredential ? kMaxCredential : 0},
        {"password", server.password().size() > kMaxCredential ? kMaxCredential : 0},
    };
    for (const auto& [name, exceeded] : fields) {
        if (exceeded != 0) {
            limit = exceeded;
            return name;
        }
    }
    return nullptr;
}

bool isPortNumber(int port) {
    return port >= 1 && port <= kMaxPort;
}
