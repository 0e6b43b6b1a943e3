/*
 * Runs a latency pass over the free servers as soon as the sheet loads, shows its progress and
 * closes the sheet at the end. The pass reports back through passProgressed() and passEnded().
 * Completion, cancel and disappearance all meet in announceEnd(), where finished_ lets the
 * notification go out once.
 */
#include "App/Screens/Ping/Ping.h"

#include "Platform/Log/Log.h"
#include "Platform/Notification/NotificationCenter.h"

#include <QDateTime>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr std::int64_t kMeasurementInterval = 3660;

} // namespace

Ping::~Ping() = default;

QWidget* Ping::loadView() {
    return viewFromForm<Ui_Ping>(*this);
}

void Ping::viewDidLoad() {
    AppEngine::viewDidLoad();
    connect(BtnCancelPing, &QPushButton::clicked, this,
            [this] { DoCancelPingProcess(BtnCancelPing); });
    const bool opened = withStore([this](DataBase& store) {
        AllServers = store.getAllFreeServers();
        pass_ = std::make_unique<LatencyPass>(store, AllServers,
                                              static_cast<LatencyPass::Listener&>(*this));
    });
    if (opened) {
        // Started only after pass_ is set and the store call has returned.
        pass_->start();
    } else {
        passEnded();
    }
    loaded_ = true;
}

void Ping::viewWillAppear() {
    const auto now = static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
    // Stores a time ahead of now, in seconds: at 1000 the saved text is 4660.
    SaveValueswithKey(QStringLiteral("LastPingTime"),
                      QString::number(static_cast<std::int64_t>(now) + kMeasurementInterval));
}

void Ping::passProgressed(float percent) {
    PingProgressBar->setValue(static_cast<int>(percent));
    PingProgressIndecator->setText(QStringLiteral("%1%").arg(static_cast<int>(percent)));
}

void Ping::passEnded() {
    Log::line(listedServers(AllServers));
    if (!loaded_) {
        // Ended during the load, before the sheet is shown: close it once it is.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    finish();
}

void Ping::DoCancelPingProcess(QObject*) {
    cancelPass();
    finish();
}

void Ping::viewWillDisappear() {
    // finish() has already announced the end when it closes the sheet itself.
    if (finished_) {
        return;
    }
    cancelPass();
    announceEnd();
}

void Ping::cancelPass() {
    if (pass_) {
        pass_->cancel();
    }
    withStore([this](DataBase& store) { AllServers = store.getPingedServers(); });
    Log::line(listedServers(AllServers));
}

void Ping::finish() {
    if (announceEnd()) {
        dismissController(this);
    }
}

bool Ping::announceEnd() {
    if (finished_) {
        return false;
    }
    // Set before posting, so an observer that leads back here gets false.
    finished_ = true;
    NotificationCenter::defaultCenter().post(QStringLiteral("GetFastestServers"), this);
    return true;
}
