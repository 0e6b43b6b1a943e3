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
        pass_ = std::make_unique<LatencyPass>(store, store.getAllFreeServers(),
                                              static_cast<LatencyPass::Listener&>(*this));
    });
    if (opened) {
        pass_->start();
    } else {
        passEnded();
    }
    loaded_ = true;
}

void Ping::viewWillAppear() {
    const auto now = static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
    SaveValueswithKey(QStringLiteral("LastPingTime"),
                      QString::number(static_cast<std::int64_t>(now) + kMeasurementInterval));
}

void Ping::passProgressed(float percent) {
    Log::notice("Progress Bar Calculated value %f", static_cast<double>(percent));
    PingProgressBar->setValue(static_cast<int>(percent));
    PingProgressIndecator->setText(QStringLiteral("%1%").arg(static_cast<int>(percent)));
}

void Ping::passEnded() {
    if (!loaded_) {
        // Ended during the load, before the sheet is shown: close it once it is.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    finish();
}

void Ping::DoCancelPingProcess(QObject*) {
    if (pass_) {
        pass_->cancel();
    }
    finish();
}

void Ping::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    NotificationCenter::defaultCenter().post(QStringLiteral("GetFastestServers"), this);
    dismissController(this);
}
