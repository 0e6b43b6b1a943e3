#pragma once

#include "App/Source/AppDelegate.h"
#include "App/Source/MainMenu.h"
#include "Platform/Storyboard/StoryboardWindowController.h"

// The connect window as a scene of the main interface file: the main menu's
// window, with the delegate's outlets set.
class ConnectWindowScene : public StoryboardWindowController {
public:
    explicit ConnectWindowScene(AppDelegate& delegate) : menu_(delegate) {}

    MainMenu& mainMenu() { return menu_; }

protected:
    QWidget* loadWindow() override { return &menu_.window(); }

private:
    MainMenu menu_;
};
