#pragma once

#include "App/Source/HelperChainFailure.h"
#include "App/Source/HelperInstallation.h"
#include "App/Source/WindowController/MainWindowController.h"
#include "Platform/Bundle/Bundle.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class XPCConnection;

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

    bool isServiceInstalled(const std::string& label) const;
    bool installAndConnect(XPCConnection& connection);
    bool blessHelperWithLabel(const std::string& label, std::string& error);
    void checkVersionWithCompletion(std::function<void()> completion);
    void setPathesWithCompletion(std::function<void()> completion);

private:
    void styleMainWindow();
    void runStatusAfterPathes();
    void chainFailed(HelperChainFailure failure);

    const Bundle& bundle_;
    HelperInstallation installation_;
};
