/*
 * Lets a test act as a separate client process: requests are built here, passed to a probe on its
 * command line, and its printed answers returned as text. probeAs() goes through runProbe() with a
 * command that changes user first.
 */
#pragma once

#include "Shared/Protocol/MessageCodec.h"
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/support/helper/Hex.h"

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs a probe executable against the helper with `requests`; its standard output.
inline std::string runProbe(const std::string& probe, const std::string& socketPath,
                            const std::vector<kavrin::XPCRequest>& requests) {
    std::string command = probe + " " + socketPath;
    for (const auto& request : requests) {
        // Hex keeps each binary message a single shell word.
        command += " " + toHex(kavrin::protocol::serialize(request));
    }
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        // pclose waits for the probe to end; its exit status is dropped, and a failed popen gives
        // an empty string.
        pclose(pipe);
    }
    return output;
}

// The signed probe run as `uid` (root drops to it).
inline std::string probeAs(uid_t uid, const std::string& socketPath,
                           const std::vector<kavrin::XPCRequest>& requests) {
    const std::string user = std::to_string(uid);
    // runProbe() only joins words for the shell, so a whole setpriv command can stand in the
    // probe's place.
    return runProbe("setpriv --reuid=" + user + " --regid=" + user + " --clear-groups " +
                        KAVRIN_PROBE_DIR + "/probe_signed",
                    socketPath, requests);
}

inline kavrin::XPCRequest versionRequest() {
    return ChannelPeer::request(kavrin::VERSION);
}

// The marker makes the paths recognisable in the helper's log: "refused-user" gives
// /refused-user/openvpn.
inline kavrin::XPCRequest pathesRequest(const std::string& marker) {
    kavrin::XPCRequest request = ChannelPeer::request(kavrin::PATHES);
    request.mutable_pathes()->set_ovpnpath("/" + marker + "/openvpn");
    request.mutable_pathes()->set_pppdpath("/" + marker + "/pppd");
    return request;
}
