#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"

#include "Platform/Lifetime/SharedInstance.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <future>

QtEventThread& QtEventThread::shared() {
    return SharedInstance<QtEventThread>::current();
}

QtEventThread::QtEventThread(std::string programName) {
    std::promise<QCoreApplication*> started;
    thread_ = std::thread([&started, programName = std::move(programName)]() mutable {
        // QCoreApplication keeps argc and argv for its whole life.
        int argc = 1;
        char* argv[] = {programName.data(), nullptr};
        QCoreApplication application(argc, argv);
        started.set_value(&application);
        application.exec();
    });
    application_ = started.get_future().get();
}

QtEventThread::~QtEventThread() {
    // Queued, so that it is seen even if the loop has not started yet.
    QMetaObject::invokeMethod(
        application_, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    thread_.join();
}

void QtEventThread::invoke(const std::function<void()>& work) {
    if (QThread::currentThread() == application_->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application_, work, Qt::BlockingQueuedConnection);
}
