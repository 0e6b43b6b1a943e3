#pragma once

#include "Shared/Protocol/MessageCodec.h"
#include "tests/support/helper/Hex.h"
#include "tests/support/process/CommandRun.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using ProbeReplies = std::vector<std::optional<kavrin::XPCResponse>>;

// Runs the probe client (XpcProbe.cpp) that `command` ends with (the words
// before it may change the user or the machine) against `socketPath` with
// `requests`: the decoded reply to each, in order, nothing for one without.
inline ProbeReplies probeReplies(std::vector<std::string> command, const std::string& socketPath,
                                 const std::vector<kavrin::XPCRequest>& requests) {
    command.push_back(socketPath);
    for (const auto& request : requests) {
        command.push_back(toHex(kavrin::protocol::serialize(request)));
    }
    std::istringstream lines(runCommand(command).output);
    ProbeReplies replies;
    for (std::string line; std::getline(lines, line);) {
        kavrin::XPCResponse response;
        std::string error;
        const bool decoded = line.rfind("reply ", 0) == 0 &&
                             kavrin::protocol::parse(fromHex(line.substr(6)), response, error);
        replies.push_back(decoded ? std::optional(response) : std::nullopt);
    }
    return replies;
}
