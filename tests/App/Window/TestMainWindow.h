#pragma once

#include "App/Source/ViewControllers/ConnectViewController.h"
#include "App/Source/WindowController/MainWindowController.h"

#include <QMainWindow>
#include <QWidget>

// A main window as the application shows it: a target view that receives the
// connect view from the main window controller.
struct MainWindow {
    MainWindow() {
        auto* target = new QWidget;
        window.setCentralWidget(target);
        controller.targetView = target;
        controller.awakeFromNib();
        window.show();
    }
    ConnectViewController& view() { return *controller.viewController(); }

    QMainWindow window;
    MainWindowController controller;
};
