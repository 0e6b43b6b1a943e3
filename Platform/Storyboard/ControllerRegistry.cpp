/*
 * Keeps factories by class name, with view and window controllers in separate maps, so one name
 * may stand in both. Storyboard::make() asks the has methods up front; scenes are then built
 * through the make methods.
 */
#include "Platform/Storyboard/ControllerRegistry.h"

// Registering a name again replaces its earlier factory.
void ControllerRegistry::registerViewController(const QString& className, ViewFactory factory) {
    views_.insert(className, std::move(factory));
}

void ControllerRegistry::registerWindowController(const QString& className, WindowFactory factory) {
    windows_.insert(className, std::move(factory));
}

bool ControllerRegistry::hasViewController(const QString& className) const {
    return views_.contains(className);
}

bool ControllerRegistry::hasWindowController(const QString& className) const {
    return windows_.contains(className);
}

std::unique_ptr<StoryboardViewController>
ControllerRegistry::makeViewController(const QString& className) const {
    const auto found = views_.constFind(className);
    // The factory runs on every call, so it must not be an empty function, which would throw.
    return found == views_.constEnd() ? nullptr : (*found)();
}

std::unique_ptr<StoryboardWindowController>
ControllerRegistry::makeWindowController(const QString& className) const {
    const auto found = windows_.constFind(className);
    return found == windows_.constEnd() ? nullptr : (*found)();
}
