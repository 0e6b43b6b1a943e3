/*
 * Makes a window on first use, listens for its closing, and fills it with the view of a content
 * controller it owns.
 */
#include "Platform/Storyboard/StoryboardWindowController.h"

#include "Platform/Storyboard/StoryboardWindow.h"

#include <QLayout>
#include <QVBoxLayout>

StoryboardWindowController::StoryboardWindowController(QObject* parent) : QObject(parent) {}

StoryboardWindowController::~StoryboardWindowController() {
    // The content goes first and deletes its own view, so the window no longer has it as a child.
    content_.reset();
    delete window_.data();
}

QWidget* StoryboardWindowController::window() {
    if (window_.isNull()) {
        window_ = loadWindow();
        NotificationCenter::defaultCenter().addObserver(
            this, QString::fromLatin1(kWindowWillCloseNotification), window_,
            [this](const Notification& notification) { windowWillClose(notification); });
        windowDidLoad();
    }
    return window_;
}

void StoryboardWindowController::setContentViewController(
    std::unique_ptr<StoryboardViewController> controller) {
    // A former content controller is destroyed here, and its view leaves the layout with it.
    content_ = std::move(controller);
    QWidget* frame = window();
    if (auto* storyboardWindow = qobject_cast<StoryboardWindow*>(frame)) {
        storyboardWindow->setContentView(content_->view());
        return;
    }
    // A window from an overridden loadWindow() may have no layout yet; an existing one is kept.
    if (frame->layout() == nullptr) {
        new QVBoxLayout(frame);
        frame->layout()->setContentsMargins(0, 0, 0, 0);
    }
    frame->layout()->addWidget(content_->view());
}

QWidget* StoryboardWindowController::loadWindow() {
    return new StoryboardWindow();
}

void StoryboardWindowController::windowWillClose(const Notification&) {}
