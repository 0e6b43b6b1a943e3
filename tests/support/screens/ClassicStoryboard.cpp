/*
 * Reads the interface file from the Qt resources, registers the window controller and the screens,
 * then moves both into the storyboard; a failed read returns null before anything is registered.
 */
#include "tests/support/screens/ClassicStoryboard.h"

#include "App/Screens/ScreenRegistry.h"

std::unique_ptr<Storyboard> makeClassicStoryboard(QString& error) {
    auto file = StoryboardFile::read(QStringLiteral(":/Main.storyboard"), error);
    if (!file) {
        return nullptr;
    }
    ControllerRegistry registry;
    registry.registerWindowController(QStringLiteral("MainWindowController"), [] {
        return std::make_unique<StoryboardWindowController>();
    });
    registerScreens(registry);
    return Storyboard::make(std::move(*file), std::move(registry), error);
}
