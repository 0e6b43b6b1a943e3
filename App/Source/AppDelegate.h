#pragma once

#include "App/Source/HelperChain.h"
#include "App/Source/WindowController/MainWindowController.h"
#include "Platform/Bundle/Bundle.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

// The application's delegate: styles the main window at launch and runs the
// helper chain (installed? connect, version check or installation, program
// paths, then the window's status request).
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `bundle` holds the programs whose paths the helper gets; `installation`
    // says where the helper job lives and how it is installed.
    AppDelegate(const Bundle& bundle, HelperInstallation installation, QObject* parent = nullptr);

    // Set when the main interface is loaded.
    QPointer<MainWindowController> windowController;
    QPointer<QMainWindow> mainWindow;

    void applicationDidFinishLaunching();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    void applicationWillTerminate() {}

    HelperChain& helperChain() { return chain_; }

private:
    void styleMainWindow();
    void runStatusAfterPathes();
    void chainFailed(HelperChainFailure failure);

    HelperChain chain_;
};
