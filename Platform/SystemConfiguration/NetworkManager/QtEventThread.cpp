#include "QtEventThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <future>

QtEventThread::QtEventThread(std::function<void()> setUp, std::function<void()> tearDown)
    : tearDown_(std::move(tearDown)) {
    std::promise<QCoreApplication*> started;
    thread_ = std::thread([this, &started, setUp = std::move(setUp)] {
        static int argc = 1;
        static char name[] = "KavrinHelper";
        static char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        setUp();
        started.set_value(&application);
        application.exec();
        tearDown_();
    });
    application_ = started.get_future().get();
}

QtEventThread::~QtEventThread() {
    QMetaObject::invokeMethod(application_, &QCoreApplication::quit, Qt::QueuedConnection);
    thread_.join();
}
