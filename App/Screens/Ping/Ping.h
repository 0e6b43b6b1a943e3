#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "App/Screens/LatencyPass.h"
#include "ui_Ping.h"

#include <memory>

// The sheet that measures the free servers one after the other, shows the
// share finished, and tells the server list through "GetFastestServers" when
// the pass ends or is cancelled; the next measurement is due an hour and a
// minute after it was shown.
class Ping : public AppEngine, public Ui_Ping, private LatencyPass::Listener {
    Q_OBJECT
public:
    using AppEngine::AppEngine;
    ~Ping() override;

    void DoCancelPingProcess(QObject* sender);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void passProgressed(float percent) override;
    void passEnded() override;
    // Posts "GetFastestServers" once and closes the sheet.
    void finish();

    std::unique_ptr<LatencyPass> pass_;
    bool loaded_ = false;
    bool finished_ = false;
};
