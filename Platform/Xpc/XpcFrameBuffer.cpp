#include "Platform/Xpc/XpcFrameBuffer.h"

#include "Platform/Xpc/XpcFrame.h"

void XpcFrameBuffer::append(std::string_view bytes) {
    pending_.append(bytes);
}

XpcFrameBuffer::Result XpcFrameBuffer::next(XpcDictionary& message, std::string& error) {
    if (pending_.size() < xpcframe::kLengthPrefixSize) {
        return Result::NeedMore;
    }
    const std::size_t length = xpcframe::payloadLength(pending_);
    if (length > xpcframe::kMaxFramePayload) {
        error = "frame of " + std::to_string(length) + " bytes exceeds the maximum";
        return Result::Malformed;
    }
    if (pending_.size() < xpcframe::kLengthPrefixSize + length) {
        return Result::NeedMore;
    }
    const std::string_view payload =
        std::string_view(pending_).substr(xpcframe::kLengthPrefixSize, length);
    if (!xpcframe::decodePayload(payload, message, error)) {
        return Result::Malformed;
    }
    pending_.erase(0, xpcframe::kLengthPrefixSize + length);
    return Result::Message;
}
