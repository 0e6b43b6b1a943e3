#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <future>
#include <thread>

QtEventThread& QtEventThread::shared() {
    // Never destroyed: its loop runs until the process ends.
    static QtEventThread* const instance = new QtEventThread();
    return *instance;
}

QtEventThread::QtEventThread() {
    std::promise<QCoreApplication*> started;
    std::thread([&started] {
        static int argc = 1;
        static char name[] = "KavrinHelper";
        static char* argv[] = {name, nullptr};
        auto* application = new QCoreApplication(argc, argv);
        started.set_value(application);
        application->exec();
    }).detach();
    application_ = started.get_future().get();
}

void QtEventThread::invoke(const std::function<void()>& work) {
    if (QThread::currentThread() == application_->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application_, work, Qt::BlockingQueuedConnection);
}
