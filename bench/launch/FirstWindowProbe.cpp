// Preloaded into the program under measure: at the first expose of a window it
// lets the event loop settle once, then writes "<monotonic ns> <VmRSS kB>" to
// the descriptor named by KAVRIN_FIRST_WINDOW_FD and ends the process.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

class FirstExpose : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched) &&
            static_cast<QWindow*>(watched)->isExposed()) {
            seen_ = true;
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long shown = now.tv_sec * 1000000000LL + now.tv_nsec;
            QTimer::singleShot(0, [shown] { report(shown); });
        }
        return false;
    }

private:
    static void report(long long shown) {
        const char* fd = std::getenv("KAVRIN_FIRST_WINDOW_FD");
        const std::string line =
            std::to_string(shown) + " " + std::to_string(residentKilobytes()) + "\n";
        if (fd != nullptr) {
            (void)!write(std::atoi(fd), line.data(), line.size());
        }
        _exit(0);
    }

    bool seen_ = false;
};

void watchForFirstWindow() {
    QCoreApplication::instance()->installEventFilter(new FirstExpose);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstWindow)
