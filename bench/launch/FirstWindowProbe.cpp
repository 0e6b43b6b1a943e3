// Preloaded into the program under measure: once the first exposed window has
// painted, writes "<monotonic ns> <VmRSS kB>" to the descriptor named by
// KAVRIN_FIRST_WINDOW_FD and ends the process. The expose is handed to the
// window here and the report follows at once: work the program queues for
// after its first paint does not count.
#include <QCoreApplication>
#include <QEvent>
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
        if (event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched) &&
            static_cast<QWindow*>(watched)->isExposed()) {
            // The window paints while it handles its expose.
            watched->event(event);
            report();
        }
        return false;
    }

private:
    static void report() {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long shown = now.tv_sec * 1000000000LL + now.tv_nsec;
        const char* fd = std::getenv("KAVRIN_FIRST_WINDOW_FD");
        const std::string line =
            std::to_string(shown) + " " + std::to_string(residentKilobytes()) + "\n";
        if (fd != nullptr) {
            (void)!write(std::atoi(fd), line.data(), line.size());
        }
        _exit(0);
    }
};

void watchForFirstWindow() {
    QCoreApplication::instance()->installEventFilter(new FirstExpose);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstWindow)
