/*
 * Makes a controller's view on first request, and passes segues and dismissal on to the storyboard
 * that made the controller.
 */
#include "Platform/Storyboard/StoryboardViewController.h"

#include "Platform/Log/Log.h"
#include "Platform/Storyboard/Storyboard.h"

StoryboardViewController::StoryboardViewController(QObject* parent) : QObject(parent) {}

StoryboardViewController::~StoryboardViewController() {
    delete view_.data();
}

QWidget* StoryboardViewController::view() {
    if (view_.isNull()) {
        // view_ is set before viewDidLoad() runs, so the hook can call view() without loading a
        // second one.
        view_ = loadView();
        viewDidLoad();
    }
    return view_;
}

QWidget* StoryboardViewController::viewInside(QWidget* container) {
    // Set only for the length of this call; a view already made stays under its present parent.
    parentForView_ = container;
    QWidget* made = view();
    parentForView_ = nullptr;
    return made;
}

void StoryboardViewController::performSegue(const QString& identifier, QObject* sender) {
    if (storyboard_ == nullptr) {
        Log::notice("No storyboard for segue %s", identifier.toUtf8().constData());
        return;
    }
    storyboard_->performSegue(*this, identifier, sender);
}

void StoryboardViewController::dismissController(QObject*) {
    if (storyboard_ != nullptr) {
        storyboard_->dismiss(*this);
    }
}

void StoryboardViewController::prepareForSegue(const StoryboardSegue&, QObject*) {}
