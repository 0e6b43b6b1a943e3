/*
 * Formats log texts and hands each line to the syslog connection, standard error and a capture
 * sink, as far as each is in use. The settings and the connection sit in one shared state behind a
 * mutex. That mutex is held while a line is delivered, so lines from several threads come out one
 * after another and reach each output in the same order.
 */
#include "Platform/Log/Log.h"

#include "Platform/Threading/Mutex.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <syslog.h>

namespace {

struct LogState {
    Mutex mutex;
    Log::Sink sink GUARDED_BY(mutex);
    std::unique_ptr<SyslogConnection> syslog GUARDED_BY(mutex);
    int priority GUARDED_BY(mutex) = LOG_NOTICE;
    bool mirrorToStderr GUARDED_BY(mutex) = false;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& state() {
    static LogState instance;
    return instance;
}

// Formats twice: once to measure, once to write. The first pass uses a copy because a va_list
// cannot be walked again. An empty result or a format error gives an empty string.
std::string vformat(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length), '\0');
    // The extra byte is the terminator, which lands on the string's own closing null.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

} // namespace

void Log::open(const char* ident, bool noticeLevel, const char* socketPath) {
    // Connecting happens before the lock is taken, so it does not hold up other threads that log.
    auto connection =
        std::make_unique<SyslogConnection>(socketPath, ident, noticeLevel ? LOG_DAEMON : LOG_USER);
    auto& s = state();
    MutexLock lock(s.mutex);
    s.priority = noticeLevel ? LOG_NOTICE : LOG_INFO;
    s.syslog = std::move(connection);
}

void Log::line(const std::string& given) {
    // A text that ends a line itself would leave an empty one after it.
    std::string text = given;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    auto& s = state();
    MutexLock lock(s.mutex);
    // False while there is no connection, so such a line reaches standard error only through the
    // mirror. One condition covers both cases, so no line is printed there twice.
    const bool undelivered = s.syslog && !s.syslog->send(s.priority, text);
    if (s.mirrorToStderr || undelivered) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
    // The sink runs with the mutex held, so a slow one delays every other thread that logs.
    if (s.sink) {
        s.sink(text);
    }
}

void Log::notice(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = vformat(format, arguments);
    va_end(arguments);
    line(text);
}

std::string Log::format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = vformat(format, arguments);
    va_end(arguments);
    return text;
}

void Log::setCaptureSink(Sink sink) {
    auto& s = state();
    MutexLock lock(s.mutex);
    // An empty sink turns capturing off, as line() tests it before the call.
    s.sink = std::move(sink);
}

void Log::setMirrorToStderr(bool mirror) {
    auto& s = state();
    MutexLock lock(s.mutex);
    s.mirrorToStderr = mirror;
}
