// Kavrin: the entry of the main interface file that the command line names
// (the connect window unless told otherwise), with the helper installed and
// checked at every launch.
#include "App/Resources/AppImages.h"
#include "App/Screens/ScreenRegistry.h"
#include "App/Source/AppDelegate.h"
#include "App/Source/AppSharedObjects.h"
#include "App/Source/ConnectWindowScene.h"
#include "App/Source/Credentials/PrivateSettings.h"
#include "App/Source/HelperInstallation.h"
#include "App/Source/LaunchOptions.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Log/Log.h"
#include "Platform/Storyboard/Storyboard.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "Shared/Channel/ProductFolders.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// The ":/" prefix names a Qt resource, not a path on disk.
const QString kMainInterfaceFile = QStringLiteral(":/Main.storyboard");

// Built from argv because the options are parsed before QApplication exists, and
// QCoreApplication::arguments() needs the application object.
QStringList commandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Hands the status back so that main() can print and return in one statement: 1 when the interface
// file or the storyboard cannot be had, 2 when the requested screen is not in the file.
int fail(const QString& message, int status) {
    std::fprintf(stderr, "Kavrin: %s\n", message.toLocal8Bit().constData());
    return status;
}

} // namespace

// The scene is looked up before QApplication is created, so a wrong entry name is reported even
// where no display can be reached.
int main(int argc, char** argv) {
    Log::setMirrorToStderr(logMirrorRequested());
    Log::open(kProductName, false);
    // A default-constructed QSettings derives its file from the organization and application
    // names, so both are set before the code that follows.
    QApplication::setOrganizationName(QString::fromLatin1(kProductName));
    // Also the title of alerts and sheets.
    QApplication::setApplicationName(QString::fromLatin1(kProductName));
    QApplication::setApplicationVersion(QStringLiteral(KAVRIN_APP_VERSION));
    // Files of earlier versions were left readable by everyone.
    PrivateSettings::protect();
    const LaunchOptions options = parseLaunchOptions(commandLine(argc, argv));

    QString error;
    auto file = StoryboardFile::read(kMainInterfaceFile, error);
    if (!file) {
        return fail(error, 1);
    }
    QString scene = file->initialScene();
    // An empty entry keeps the file's initial scene; an unknown one ends the program instead of
    // falling back to it.
    if (!options.entry.isEmpty()) {
        const auto entryScene = file->entryScene(options.entry);
        if (!entryScene) {
            return fail(
                QStringLiteral("the %1 screen is not available in this build").arg(options.entry),
                2);
        }
        scene = *entryScene;
    }

    QApplication application(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("kavrin"));
    QApplication::setWindowIcon(AppImages::named(QStringLiteral("AppIcon")));
    // Locals are destroyed in reverse order, so the declarations from here on matter: the
    // storyboard goes before the delegate that its window controller factory captures by
    // reference, and the application goes last.
    AppSharedObjects sharedObjects;
    const Bundle bundle = Bundle::mainBundle(kBundleFolders);
    AppDelegate delegate(bundle, HelperInstallation::forBundle(bundle));
    HelperChain::setSharedChain(&delegate.helperChain());
    ControllerRegistry registry;
    registry.registerWindowController(QStringLiteral("MainWindowController"), [&delegate] {
        return std::make_unique<ConnectWindowScene>(delegate);
    });
    registerScreens(registry);
    // The file and the registry are moved away here, so the scene has to be chosen and every
    // screen registered before this.
    const auto storyboard = Storyboard::make(std::move(*file), std::move(registry), error);
    if (!storyboard) {
        return fail(error, 1);
    }
    QApplication::setQuitOnLastWindowClosed(
        delegate.applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);

    storyboard->showScene(scene);
    // A zero timer fires only once exec() runs the event loop, so the delegate's launch work
    // starts after showScene() has returned.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
