/*
 * Turns a stream of bytes into messages: append adds what was read to pending_, and next takes one
 * frame off its front per call. The size of each pending_ is also counted in one process-wide
 * atomic, so append reserves there first, and next, clear and the destructor give back exactly
 * what they drop.
 */
#include "Platform/Xpc/XpcFrameBuffer.h"

#include "Platform/Xpc/XpcFrame.h"

#include <atomic>

namespace {

// Bytes held by all buffers of the process.
std::atomic<std::size_t> heldBytes{0};

// A buffer larger than this is shrunk once it holds less than a quarter of it.
constexpr std::size_t kKeptCapacity = 64 * 1024;

} // namespace

XpcFrameBuffer::~XpcFrameBuffer() {
    release(pending_.size());
}

bool XpcFrameBuffer::append(std::string_view bytes) {
    std::size_t held = heldBytes.load();
    do {
        if (held + bytes.size() > kTotalBudget) {
            // Nothing has been reserved yet, so there is nothing to undo. A failed exchange
            // reloads held, and the budget is then checked against the new total.
            return false;
        }
    } while (!heldBytes.compare_exchange_weak(held, held + bytes.size()));
    pending_.append(bytes);
    return true;
}

void XpcFrameBuffer::clear() {
    release(pending_.size());
    std::string().swap(pending_);
}

void XpcFrameBuffer::release(std::size_t count) {
    heldBytes -= count;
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
    release(xpcframe::kLengthPrefixSize + length);
    // For example, a capacity of 200 KiB is given back once fewer than 50 KiB are pending.
    if (pending_.capacity() > kKeptCapacity && pending_.size() < pending_.capacity() / 4) {
        pending_.shrink_to_fit();
    }
    return Result::Message;
}
