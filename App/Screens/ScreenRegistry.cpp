/*
 * Fills the controller registry with one factory per class name. Registering builds no screen: a
 * factory makes a new controller each time it is called. Window and view controllers go in through
 * separate calls, each with its own kind of factory.
 */
#include "App/Screens/ScreenRegistry.h"

#include "App/Screens/Account/About.h"
#include "App/Screens/Account/Exit.h"
#include "App/Screens/Account/ForgotPassword.h"
#include "App/Screens/Account/Login.h"
#include "App/Screens/Account/Profile.h"
#include "App/Screens/Account/Signup.h"
#include "App/Screens/Home/Home.h"
#include "App/Screens/MainController.h"
#include "App/Screens/Ping/Ping.h"
#include "App/Screens/Servers/Servers.h"
#include "App/Screens/Settings/Setting.h"
#include "App/Screens/Window/MainWindows.h"

namespace {

// The lambda captures nothing, so it can be called long after registerScreens() has returned. The
// unique_ptr hands the new controller to the caller, and no instance is shared between two calls.
template <typename Controller> ControllerRegistry::ViewFactory viewFactory() {
    return [] {
        return std::make_unique<Controller>();
    };
}

// Kept apart from viewFactory() because the registry takes window controllers as a WindowFactory.
template <typename Controller> ControllerRegistry::WindowFactory windowFactory() {
    return [] {
        return std::make_unique<Controller>();
    };
}

} // namespace

// The name is plain text to the compiler, so a misspelt one still builds. When a controller class
// is renamed, the string has to go on matching the interface file, whatever the C++ type is
// called.
void registerScreens(ControllerRegistry& registry) {
    registry.registerWindowController(QStringLiteral("MainWindows"), windowFactory<MainWindows>());
    registry.registerViewController(QStringLiteral("Login"), viewFactory<Login>());
    registry.registerViewController(QStringLiteral("Signup"), viewFactory<Signup>());
    registry.registerViewController(QStringLiteral("ForgotPassword"),
                                    viewFactory<ForgotPassword>());
    registry.registerViewController(QStringLiteral("Profile"), viewFactory<Profile>());
    registry.registerViewController(QStringLiteral("About"), viewFactory<About>());
    registry.registerViewController(QStringLiteral("Exit"), viewFactory<Exit>());
    registry.registerViewController(QStringLiteral("Home"), viewFactory<Home>());
    // The all-in-one screen's window has no behaviour of its own.
    registry.registerWindowController(QStringLiteral("AllInOneWindow"),
                                      windowFactory<StoryboardWindowController>());
    registry.registerViewController(QStringLiteral("MainController"),
                                    viewFactory<MainController>());
    registry.registerViewController(QStringLiteral("Servers"), viewFactory<Servers>());
    registry.registerViewController(QStringLiteral("Setting"), viewFactory<Setting>());
    registry.registerViewController(QStringLiteral("Ping"), viewFactory<Ping>());
}
