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

    // The servers of the pass; after a cancel, the measured ones.
    std::vector<ServerRow> AllServers;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    // Closed by Escape or by its window: a cancel.
    void viewWillDisappear() override;

private:
    void passProgressed(float percent) override;
    void passEnded() override;
    // Stops the pass and lists the measured servers.
    void cancelPass();
    // Posts "GetFastestServers" once and closes the sheet.
    void finish();
    // Posts "GetFastestServers" unless it was posted already; says whether it did.
    bool announceEnd();

    std::unique_ptr<LatencyPass> pass_;
    bool loaded_ = false;
    bool finished_ = false;
};
