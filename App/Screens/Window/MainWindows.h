#pragma once

#include "Platform/Storyboard/StoryboardWindowController.h"

// The controller of the classic screens' window; it only logs the window's
// closing, which goes on unchanged.
class MainWindows : public StoryboardWindowController {
    Q_OBJECT
public:
    using StoryboardWindowController::StoryboardWindowController;

protected:
    void windowWillClose(const Notification& notification) override;
};
