#pragma once

#include <functional>
#include <string>
#include <thread>

class QCoreApplication;

// The thread that runs the process's Qt event loop, for Qt D-Bus objects that
// must receive signals. The helper has no Qt application of its own, so this
// thread makes the process's QCoreApplication (Qt allows one, ever) and runs
// it until the object is destroyed.
class QtEventThread {
public:
    static QtEventThread& shared();

    // `programName` is the application's first argument.
    explicit QtEventThread(std::string programName);
    // Ends the loop and waits for the thread, which destroys the application.
    ~QtEventThread();
    QtEventThread(const QtEventThread&) = delete;
    QtEventThread& operator=(const QtEventThread&) = delete;

    // Runs `work` on the thread and waits for it, so that the objects it
    // makes or destroys live and die there.
    void invoke(const std::function<void()>& work);

private:
    QCoreApplication* application_ = nullptr;
    std::thread thread_;
};
