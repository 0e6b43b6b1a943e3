#pragma once

#include "Platform/Xpc/XpcDictionary.h"

#include <functional>

// What a connection reports to its event handler: a message, or the end or
// interruption of the connection, or the coming end of the process.
enum class XpcEventType { Message, ConnectionInvalid, ConnectionInterrupted, TerminationImminent };

struct XpcEvent {
    XpcEventType type = XpcEventType::Message;
    XpcDictionary message;
};

using XpcEventHandler = std::function<void(const XpcEvent&)>;
