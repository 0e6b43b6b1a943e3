/*
 * Creates the connect view's controller and puts its view into the target view's vertical layout.
 * updateStatus() uses that controller unchecked, so awakeFromNib() has to run first.
 */
#include "App/Source/WindowController/MainWindowController.h"

#include "App/Source/ViewControllers/ConnectViewController.h"

#include <QVBoxLayout>

MainWindowController::MainWindowController(QObject* parent) : QObject(parent) {}

// Defined here, where ConnectViewController is included, because the unique_ptr needs the complete
// type to delete it.
MainWindowController::~MainWindowController() = default;

void MainWindowController::awakeFromNib() {
    viewController_ = std::make_unique<ConnectViewController>();
    auto* layout = qobject_cast<QVBoxLayout*>(targetView->layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(targetView);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(viewController_->viewInside(targetView));
}

void MainWindowController::updateStatus() {
    viewController_->updateStatus();
}
