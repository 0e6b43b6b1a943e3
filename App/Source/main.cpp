// Kavrin: the connect window, with the helper installed and checked at launch.
#include "App/Source/AppDelegate.h"
#include "App/Source/HelperInstallation.h"
#include "App/Source/MainMenu.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Log/Log.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    Log::open("Kavrin", false);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kavrin"));
    QApplication::setApplicationName(QStringLiteral("Kavrin"));
    QApplication::setDesktopFileName(QStringLiteral("kavrin"));

    const Bundle& bundle = Bundle::mainBundle();
    AppDelegate delegate(bundle, HelperInstallation::forBundle(bundle));
    MainMenu mainMenu(delegate);
    QApplication::setQuitOnLastWindowClosed(
        delegate.applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);

    mainMenu.window().show();
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
