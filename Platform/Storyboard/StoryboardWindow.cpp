/*
 * A top-level window that fits itself to the view put in it and posts a notification before it
 * closes.
 */
#include "Platform/Storyboard/StoryboardWindow.h"

#include "Platform/Notification/NotificationCenter.h"

#include <QCloseEvent>
#include <QVBoxLayout>

StoryboardWindow::StoryboardWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The window takes the size the view was designed at.
void StoryboardWindow::setContentView(QWidget* view) {
    // Read before the layout can resize the view. Designed at 400x300 with a size hint of 450x200,
    // the window becomes 450x300.
    const QSize designed = view->size();
    layout()->addWidget(view);
    resize(designed.expandedTo(sizeHint()));
    if (windowTitle().isEmpty()) {
        setWindowTitle(view->windowTitle());
    }
}

void StoryboardWindow::closeEvent(QCloseEvent* event) {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kWindowWillCloseNotification),
                                             this);
    event->accept();
}
