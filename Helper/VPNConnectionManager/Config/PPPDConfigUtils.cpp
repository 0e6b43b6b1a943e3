/*
 * Writes and removes the option file that pppd reads for one connection. Writing checks the
 * characters and lengths of the server's values, escapes login and password, and fills them into a
 * fixed option text. The port is not checked because the text has no place for it. The working
 * folder is not created here; without one, both operations log a message and fail.
 */
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"

#include "Helper/VPNConnectionManager/Config/ConfigValueCheck.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The placeholders take the address, the login and the password, in this order. The last two stand
// in quotes and may hold blanks or '#'; the address does not, so it must be a single word.
constexpr const char* kPPPDConfigFormatString = "plugin PPTP.ppp\n"
                                                "nodetach\n"
                                                "noauth\n"
                                                "refuse-eap\n"
                                                "lcp-echo-failure 5\n"
                                                "lcp-echo-interval 60\n"
                                                "novj\n"
                                                "ipcp-accept-local\n"
                                                "ipcp-accept-remote\n"
                                                "noipdefault\n"
                                                "ipv6cp-use-persistent\n"
                                                "remoteaddress %s\n"
                                                "defaultroute\n"
                                                "usepeerdns\n"
                                                "require-mppe\n"
                                                "name \"%s\"\n"
                                                "password \"%s\"\n"
                                                "debug\n";

// pppd reads a backslash inside a quoted word as "take the next character as it is".
std::string quotedValue(const std::string& value) {
    // The character check lets quotes and backslashes through in login and password. An unescaped
    // quote would end the word early, and pppd would read the rest as further options. For
    // example, a"b\c becomes a\"b\\c.
    std::string escaped;
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

} // namespace

PPPDConfigUtils& PPPDConfigUtils::sharedUtils() {
    return SharedInstance<PPPDConfigUtils>::current();
}

PPPDConfigUtils::PPPDConfigUtils(std::optional<std::string> workingDirectory)
    : workingDirectory_(std::move(workingDirectory)) {}

std::string PPPDConfigUtils::configPath() const {
    // The "(null)" form appears only in log messages, since both callers stop before using such a
    // path.
    return Log::format("%s/%s", workingDirectory_ ? workingDirectory_->c_str() : "(null)",
                       kConfigFilename);
}

std::optional<std::string> PPPDConfigUtils::writeConfig(const kavrin::Server& server) const {
    const std::string path = configPath();
    if (const char* field = refusedServerField(server)) {
        Log::notice("Refused to write '%s' config file: the server's %s holds a character it "
                    "cannot take",
                    path.c_str(), field);
        return std::nullopt;
    }
    std::size_t limit = 0;
    // The bound applies to the values before escaping. 255 quotes take 510 bytes in the file, but
    // pppd drops the backslashes again while reading.
    if (const char* field = overlongServerField(server, limit)) {
        Log::notice("Refused to write '%s' config file: the server's %s is beyond its bound of %zu",
                    path.c_str(), field, limit);
        return std::nullopt;
    }
    // The character check has ruled out NUL bytes, so c_str() passes each value on in full.
    const std::string text =
        Log::format(kPPPDConfigFormatString, server.dns().c_str(),
                    quotedValue(server.login()).c_str(), quotedValue(server.password()).c_str());
    std::string error = "no working directory";
    if (!workingDirectory_ || !writeFileAtomic(path, text, 0600, error)) {
        Log::notice("Failed to write '%s' config file: %s", path.c_str(), error.c_str());
        return std::nullopt;
    }
    return path;
}

bool PPPDConfigUtils::removeConfig() const {
    const std::string path = configPath();
    if (!workingDirectory_) {
        Log::notice("Failed to remove '%s' config file: %s", path.c_str(), "no working directory");
        return false;
    }
    // A file that does not exist is reported as a failure as well, with the system's message in
    // the log.
    if (std::remove(path.c_str()) != 0) {
        Log::notice("Failed to remove '%s' config file: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}
