#pragma once

#include <functional>

class QCoreApplication;

// The thread that runs the process's Qt event loop, for Qt D-Bus objects that
// must receive signals. The helper has no Qt application of its own, so this
// thread makes the process's QCoreApplication on first use and keeps it for
// the life of the process (Qt allows one, ever).
class QtEventThread {
public:
    static QtEventThread& shared();

    // Runs `work` on the thread and waits for it, so that the objects it
    // makes or destroys live and die there.
    void invoke(const std::function<void()>& work);

private:
    QtEventThread();

    QCoreApplication* application_ = nullptr;
};
