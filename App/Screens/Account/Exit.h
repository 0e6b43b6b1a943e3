#pragma once

#include "App/Screens/Base/AppEngine.h"
#include "ui_Exit.h"

// The one way out that disconnects first: sends a Disconnect to the helper and
// ends the application when the reply comes, or when none can come.
class Exit : public AppEngine, public Ui_Exit {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void DoExit(QObject* sender) override;
    void DoCancel(QObject* sender);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
};
