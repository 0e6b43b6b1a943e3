#pragma once

#include <functional>
#include <string>

// The system log of both programs. Lines go to syslog; tests install a capture
// sink, and KAVRIN_LOG_STDERR=1 (or setMirrorToStderr) copies them to stderr.
// Callers pass texts that hold no secret: nothing here can tell one apart.
class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    // Opens syslog under `ident`; the helper logs at notice level, the
    // application at info level.
    static void open(const char* ident, bool noticeLevel);

    static void line(const std::string& text);
    static void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static void setCaptureSink(Sink sink);
    static void setMirrorToStderr(bool mirror);
};
