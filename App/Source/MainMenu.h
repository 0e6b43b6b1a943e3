#pragma once

#include "App/Source/AppDelegate.h"
#include "App/Source/WindowController/MainWindowController.h"
#include "ui_MainMenu.h"

#include <QMainWindow>

// The main interface: the main window with its controller, which loads the
// connect view into the window's target view, and the delegate's outlets.
class MainMenu : public Ui_MainMenu {
public:
    explicit MainMenu(AppDelegate& delegate);

    QMainWindow& window() { return window_; }
    MainWindowController& windowController() { return windowController_; }

private:
    QMainWindow window_;
    MainWindowController windowController_;
};
