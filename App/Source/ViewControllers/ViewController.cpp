/*
 * Makes the view on the first call of view() and deletes it with the controller.
 */
#include "App/Source/ViewControllers/ViewController.h"

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() {
    // The QPointer is null if a parent widget has already deleted the view, so it is not deleted
    // twice.
    delete view_.data();
}

QWidget* ViewController::view() {
    if (view_.isNull()) {
        // Stored before viewDidLoad runs, so that view() called from there returns this view
        // instead of loading another.
        view_ = loadView();
        viewDidLoad();
    }
    return view_;
}

QWidget* ViewController::viewInside(QWidget* container) {
    parentForView_ = container;
    QWidget* made = view();
    parentForView_ = nullptr;
    return made;
}
