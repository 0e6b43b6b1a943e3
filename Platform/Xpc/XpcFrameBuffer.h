#pragma once

#include "Platform/Xpc/XpcDictionary.h"

#include <cstddef>
#include <string>
#include <string_view>

// Collects bytes as they arrive on a socket and cuts them into dictionaries.
// A length beyond the maximum is refused as soon as its prefix is complete,
// before any of its payload is waited for. The bytes held by every buffer of
// the process together stay within kTotalBudget, and a buffer gives back what
// it grew to once its frames are taken.
class XpcFrameBuffer {
public:
    enum class Result { NeedMore, Message, Malformed };

    static constexpr std::size_t kTotalBudget = std::size_t{64} << 20;

    XpcFrameBuffer() = default;
    ~XpcFrameBuffer();
    XpcFrameBuffer(const XpcFrameBuffer&) = delete;
    XpcFrameBuffer& operator=(const XpcFrameBuffer&) = delete;

    // False, keeping nothing, when the bytes would take the process over its budget.
    bool append(std::string_view bytes);
    // Drops what is held, as a new buffer.
    void clear();
    // The next complete dictionary; after Malformed the buffer is unusable.
    Result next(XpcDictionary& message, std::string& error);

private:
    void release(std::size_t count);

    std::string pending_;
};
