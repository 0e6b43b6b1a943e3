#pragma once

#include "Platform/Storyboard/StoryboardViewController.h"
#include "Platform/Storyboard/StoryboardWindowController.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// The controller classes a storyboard can make, each by its class name.
class ControllerRegistry {
public:
    using ViewFactory = std::function<std::unique_ptr<StoryboardViewController>()>;
    using WindowFactory = std::function<std::unique_ptr<StoryboardWindowController>()>;

    void registerViewController(const QString& className, ViewFactory factory);
    void registerWindowController(const QString& className, WindowFactory factory);

    bool hasViewController(const QString& className) const;
    bool hasWindowController(const QString& className) const;
    // A new controller of the class; null when the class is not registered.
    std::unique_ptr<StoryboardViewController> makeViewController(const QString& className) const;
    std::unique_ptr<StoryboardWindowController>
    makeWindowController(const QString& className) const;

private:
    QMap<QString, ViewFactory> views_;
    QMap<QString, WindowFactory> windows_;
};
