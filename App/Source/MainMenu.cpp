#include "App/Source/MainMenu.h"

#include "App/Resources/AppImages.h"

#include <QAction>
#include <QCoreApplication>

MainMenu::MainMenu(AppDelegate& delegate) {
    setupUi(&window_);
    window_.setWindowIcon(AppImages::named(QStringLiteral("AppIcon")));
    // The platform's standard Quit (Ctrl+Q), also where no window manager offers one.
    auto* quit = new QAction(QStringLiteral("Quit"), &window_);
    // Spelled out: some platform themes bind no key to the standard Quit.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QAction::triggered, &QCoreApplication::quit);
    window_.addAction(quit);
    windowController_.targetView = targetView;
    windowController_.awakeFromNib();
    delegate.windowController = &windowController_;
    delegate.mainWindow = &window_;
}
