#pragma once

#include "Platform/Notification/NotificationCenter.h"
#include "Platform/Storyboard/StoryboardViewController.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class Storyboard;

// The controller of a window scene: owns the window and the controller of the
// view it shows, and is the window's delegate for its closing.
class StoryboardWindowController : public QObject {
    Q_OBJECT
public:
    explicit StoryboardWindowController(QObject* parent = nullptr);
    ~StoryboardWindowController() override;

    // Made on first use (loadWindow), then prepared once (windowDidLoad).
    QWidget* window();
    StoryboardViewController* contentViewController() const { return content_.get(); }
    // Shows the controller's view in the window.
    void setContentViewController(std::unique_ptr<StoryboardViewController> controller);

    Storyboard* storyboard() const { return storyboard_; }

protected:
    // A storyboard window by default.
    virtual QWidget* loadWindow();
    virtual void windowDidLoad() {}
    virtual void windowWillClose(const Notification& notification);

private:
    friend class Storyboard;

    std::unique_ptr<StoryboardViewController> content_;
    QPointer<QWidget> window_;
    Storyboard* storyboard_ = nullptr;
};
