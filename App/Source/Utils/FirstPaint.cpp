/*
 * Holds work back until a window of the application has been exposed. whenPainted passes it to one
 * shared watcher, which queues it until exposed_ is set and afterwards posts it straight to the
 * event loop. The flag is not reset, so hiding the windows later does not hold work back again.
 */
#include "App/Source/Utils/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool anyWindowExposed() {
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWindow* window) { return window->isExposed(); });
}

// Watches the application's events until the first expose, then hands the
// waiting work to the event loop. A window paints while its expose event is
// handled, so work queued from the filter runs after the paint.
class FirstExposeWatcher : public QObject {
public:
    explicit FirstExposeWatcher(QCoreApplication* application) : QObject(application) {
        application->installEventFilter(this);
    }

    void add(QObject* context, std::function<void()> work) {
        if (exposed_ || anyWindowExposed()) {
            // Releases the older work before the new work is posted, so that it keeps its place
            // ahead.
            exposed();
            QTimer::singleShot(0, context, std::move(work));
            return;
        }
        waiting_.push_back({context, std::move(work)});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            exposed();
        }
        // False lets the event travel on to its window; true would swallow the expose and the
        // paint with it.
        return false;
    }

private:
    struct Work {
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void exposed() {
        if (exposed_) {
            return;
        }
        exposed_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            // Taking the list out of waiting_ also frees the callbacks and what they captured once
            // the loop ends.
            for (Work& work : std::exchange(waiting_, {})) {
                if (work.context) {
                    work.run();
                }
            }
        });
    }

    bool exposed_ = false;
    std::vector<Work> waiting_;
};

FirstExposeWatcher& watcher() {
    // The watcher is a child of the application and dies with it; the QPointer then turns null and
    // the next call builds a new one. An application object must exist by then.
    static QPointer<FirstExposeWatcher> shared;
    if (shared.isNull()) {
        shared = new FirstExposeWatcher(QCoreApplication::instance());
    }
    return *shared;
}

} // namespace

void FirstPaint::whenPainted(QObject* context, std::function<void()> work) {
    watcher().add(context, std::move(work));
}
