#pragma once

#include "Platform/Xpc/XpcSocketWatch.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

// Waits for the helper connection's socket in the Qt main thread's event
// loop, so a reply is read where its completion runs.
class MainThreadSocketWatch : public XpcSocketWatch {
public:
    // Notifiers are children of `context`, an object of the main thread.
    explicit MainThreadSocketWatch(QObject* context);
    ~MainThreadSocketWatch() override;

    void watch(int socket, std::function<void()> readable) override;
    // May come from the notifier's own signal: the notifier is disabled at
    // once and deleted later.
    void unwatch() override;

private:
    QObject* const context_;
    QPointer<QSocketNotifier> notifier_;
};
