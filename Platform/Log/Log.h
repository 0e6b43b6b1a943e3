#pragma once

#include "Platform/Log/SyslogConnection.h"

#include <functional>
#include <string>

// The system log of both programs. Lines go to the system log over one
// connection made by open(); where the log socket cannot be reached they go to
// standard error instead. Tests install a capture sink; setMirrorToStderr,
// which a program calls first where its environment asks for it, copies every
// line to standard error.
// Callers pass texts that hold no secret: nothing here can tell one apart.
class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    // Connects to the log socket (the system's unless a test names another)
    // under `ident`; the helper logs at notice level, the application at info
    // level. Lines written before open() reach only the sink and the mirror.
    static void open(const char* ident, bool noticeLevel,
                     const char* socketPath = SyslogConnection::kSystemSocket);

    static void line(const std::string& text);
    static void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static void setCaptureSink(Sink sink);
    static void setMirrorToStderr(bool mirror);
};
