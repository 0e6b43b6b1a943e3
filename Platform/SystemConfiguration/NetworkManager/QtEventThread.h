#pragma once

#include <functional>
#include <memory>
#include <thread>

class QCoreApplication;

// A thread that runs a Qt event loop, for Qt D-Bus objects that must receive
// signals. The helper has no Qt application of its own, so this thread makes
// the process's QCoreApplication and is Qt's main thread; `setUp` and
// `tearDown` run on it before and after the loop, so the objects they make
// live and die there.
class QtEventThread {
public:
    QtEventThread(std::function<void()> setUp, std::function<void()> tearDown);
    ~QtEventThread();
    QtEventThread(const QtEventThread&) = delete;
    QtEventThread& operator=(const QtEventThread&) = delete;

private:
    std::function<void()> tearDown_;
    QCoreApplication* application_ = nullptr;
    std::thread thread_;
};
