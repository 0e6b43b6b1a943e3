#include "Helper/VPNConnectionManager/Config/ConfigValueCheck.h"

#include <string>
#include <string_view>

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
