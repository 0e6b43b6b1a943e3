#pragma once

#include <functional>

// An owner's event loop that waits for a client connection's socket in place
// of a thread of the connection's own: watch() gets each new socket and what
// to call whenever it is readable; unwatch() comes before that socket closes.
class XpcSocketWatch {
public:
    virtual ~XpcSocketWatch() = default;

    virtual void watch(int socket, std::function<void()> readable) = 0;
    virtual void unwatch() = 0;
};
