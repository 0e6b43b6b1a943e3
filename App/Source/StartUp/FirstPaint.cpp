#include "App/Source/StartUp/FirstPaint.h"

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

// Holds work while no window is on screen and watches the application's
// events for the next expose, then hands the work to the event loop. A window
// paints while its expose event is handled, so work queued from the filter
// runs after the paint.
class FirstExposeWatcher : public QObject {
public:
    using QObject::QObject;

    void add(QObject* context, std::function<void()> work) {
        if (anyWindowExposed()) {
            QTimer::singleShot(0, context, std::move(work));
            return;
        }
        if (waiting_.empty()) {
            QCoreApplication::instance()->installEventFilter(this);
        }
        waiting_.push_back({context, std::move(work)});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [work = std::exchange(waiting_, {})] {
                for (const Work& next : work) {
                    if (next.context) {
                        next.run();
                    }
                }
            });
        }
        return false;
    }

private:
    struct Work {
        QPointer<QObject> context;
        std::function<void()> run;
    };

    std::vector<Work> waiting_;
};

FirstExposeWatcher& watcher() {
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
