#pragma once

#include "Platform/Xpc/XpcDictionary.h"

#include <string>
#include <string_view>

// Collects bytes as they arrive on a socket and cuts them into dictionaries.
// A length beyond the maximum is refused as soon as its prefix is complete,
// before any of its payload is waited for.
class XpcFrameBuffer {
public:
    enum class Result { NeedMore, Message, Malformed };

    void append(std::string_view bytes);
    // The next complete dictionary; after Malformed the buffer is unusable.
    Result next(XpcDictionary& message, std::string& error);

private:
    std::string pending_;
};
