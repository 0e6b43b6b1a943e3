#include "App/Screens/ScreenRegistry.h"

#include "App/Screens/Home/Home.h"
#include "App/Screens/Window/MainWindows.h"

namespace {

template <typename Controller> ControllerRegistry::ViewFactory viewFactory() {
    return [] {
        return std::make_unique<Controller>();
    };
}

template <typename Controller> ControllerRegistry::WindowFactory windowFactory() {
    return [] {
        return std::make_unique<Controller>();
    };
}

} // namespace

void registerScreens(ControllerRegistry& registry) {
    registry.registerWindowController(QStringLiteral("MainWindows"), windowFactory<MainWindows>());
    registry.registerViewController(QStringLiteral("Home"), viewFactory<Home>());
}
