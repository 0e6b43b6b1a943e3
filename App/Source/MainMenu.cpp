#include "App/Source/MainMenu.h"

#include "App/Source/Utils/AppImages.h"

MainMenu::MainMenu(AppDelegate& delegate) {
    setupUi(&window_);
    window_.setWindowIcon(AppImages::named(QStringLiteral("AppIcon")));
    windowController_.targetView = targetView;
    windowController_.awakeFromNib();
    delegate.windowController = &windowController_;
    delegate.mainWindow = &window_;
}
