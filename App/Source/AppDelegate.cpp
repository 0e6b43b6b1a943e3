#include "App/Source/AppDelegate.h"

#include "App/Source/StartUp/FirstPaint.h"
#include "App/Source/ViewControllers/ConnectViewController.h"
#include "Platform/Storyboard/ModalAlert.h"

#include <QTimer>

AppDelegate::AppDelegate(const Bundle& bundle, HelperInstallation installation, QObject* parent)
    : QObject(parent), chain_(bundle, std::move(installation)) {}

// The chain blocks while it installs the helper (an administrator prompt) and
// nothing in the window can act on the helper before its status reply, so the
// window is painted first.
void AppDelegate::applicationDidFinishLaunching() {
    styleMainWindow();
    FirstPaint::whenPainted(this, [this] {
        chain_.run([this] { runStatusAfterPathes(); },
                   [this](HelperChainFailure failure) { chainFailed(failure); });
    });
}

// The desktop draws the title bar; the window keeps an empty title and paints
// no background of its own behind the view.
void AppDelegate::styleMainWindow() {
    if (mainWindow.isNull()) {
        return;
    }
    mainWindow->setAttribute(Qt::WA_TranslucentBackground);
    mainWindow->setAutoFillBackground(false);
    mainWindow->setWindowTitle(QString());
}

// Queued, so the status request goes out in a later turn than the paths reply.
void AppDelegate::runStatusAfterPathes() {
    QPointer<MainWindowController> controller = windowController;
    QTimer::singleShot(0, this, [controller] {
        if (controller) {
            controller->updateStatus();
        }
    });
}

// The connect view would otherwise wait for good with its indicator running.
void AppDelegate::chainFailed(HelperChainFailure failure) {
    if (windowController && windowController->viewController()) {
        windowController->viewController()->connectingProgress->stopAnimation();
    }
    runModalAlert(mainWindow, alertForHelperChainFailure(
                                  failure, QString::fromStdString(chain_.authorizationProblem())));
}
