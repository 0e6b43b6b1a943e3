#include "Platform/Storyboard/StoryboardWindow.h"

#include "Platform/Notification/NotificationCenter.h"

#include <QCloseEvent>
#include <QVBoxLayout>

StoryboardWindow::StoryboardWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void StoryboardWindow::setContentView(QWidget* view) {
    layout()->addWidget(view);
    if (windowTitle().isEmpty()) {
        setWindowTitle(view->windowTitle());
    }
}

void StoryboardWindow::closeEvent(QCloseEvent* event) {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kWindowWillCloseNotification),
                                             this);
    event->accept();
}
