/*
 * Turns readability of a socket into a callback through a QSocketNotifier. At most one is held:
 * watch() drops the previous one first.
 */
#include "App/Source/XPCConnection/MainThreadSocketWatch.h"

MainThreadSocketWatch::MainThreadSocketWatch(QObject* context) : context_(context) {}

MainThreadSocketWatch::~MainThreadSocketWatch() {
    // The QPointer is null if the context has already deleted its child, and nothing is deleted
    // twice.
    delete notifier_;
}

void MainThreadSocketWatch::watch(int socket, std::function<void()> readable) {
    unwatch();
    notifier_ = new QSocketNotifier(socket, QSocketNotifier::Read, context_);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                     [readable = std::move(readable)] { readable(); });
}

void MainThreadSocketWatch::unwatch() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
}
