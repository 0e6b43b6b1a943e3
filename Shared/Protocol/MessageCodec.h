#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <string>
#include <string_view>

namespace kavrin::protocol {

// The wire form of a message, or empty bytes when a required field is missing
// anywhere in it: an incomplete message never goes out half encoded.
std::string serialize(const google::protobuf::MessageLite& message);

// Parses `bytes` into `message`. Fails for bytes that are not a valid encoding
// and for a message that lacks a required field; `error` then says which
// message type failed and how.
bool parse(std::string_view bytes, google::protobuf::MessageLite& message, std::string& error);

// Closed enumerations: a number outside the enumeration is refused and leaves
// the field as it was.
template <typename Message, typename Enum>
bool setEnum(Message& message, void (Message::*setter)(Enum), int number, bool (*isValid)(int)) {
    if (!isValid(number)) {
        return false;
    }
    (message.*setter)(static_cast<Enum>(number));
    return true;
}

} // namespace kavrin::protocol
