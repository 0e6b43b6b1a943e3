/*
 * Converts protobuf messages to and from bytes, testing for required fields itself because the
 * library's Partial calls skip that test.
 */
#include "Shared/Protocol/MessageCodec.h"

#include <limits>

namespace kavrin::protocol {

std::string serialize(const google::protobuf::MessageLite& message) {
    std::string bytes;
    if (!message.IsInitialized() || !message.SerializePartialToString(&bytes)) {
        return {};
    }
    return bytes;
}

bool parse(std::string_view bytes, google::protobuf::MessageLite& message, std::string& error) {
    message.Clear();
    // The library takes the size as an int, so a larger one is refused before the cast could
    // change it.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        !message.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        error = "malformed " + message.GetTypeName() + " data";
        // A failed parse may have filled some fields already; the caller gets none of them.
        message.Clear();
        return false;
    }
    if (!message.IsInitialized()) {
        // The small runtime cannot name the missing field.
        error = "incomplete " + message.GetTypeName() + ": a required field is missing";
        message.Clear();
        return false;
    }
    error.clear();
    return true;
}

} // namespace kavrin::protocol
