// Time from asking the server menu for its list to the table drawn with the
// list, for lists of 100 to 100,000 servers, in alternating rounds; each size
// is printed as a ratio of the 100-server time (min/median/max of the rounds).
#include "App/Source/AppSharedObjects.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "bench/support/BenchWebService.h"
#include "bench/support/RoundStats.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kRounds = 5;
const int kSizes[] = {100, 1000, 10000, 100000};

// Milliseconds from the request to the first drawing of the filled table.
double openMenu(int count) {
    MenuViewController menu;
    QElapsedTimer timer;
    timer.start();
    QWidget* view = menu.view(); // asks for the list
    view->resize(640, 480);
    view->show();
    while (menu.serversTable->model()->rowCount() != count) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    view->grab();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    AppSharedObjects sharedObjects;
    const BenchWebService service;
    if (!service.started()) {
        std::fprintf(stderr, "the development web service did not start\n");
        return 1;
    }
    std::map<int, std::vector<double>> times;
    for (int round = 0; round < kRounds; ++round) {
        for (const int size : kSizes) {
            BenchWebService::control("/__servers", QByteArray::number(size));
            times[size].push_back(openMenu(size));
        }
    }
    const double floor = median(times[100]);
    std::printf("servers  median ms   ratio to 100 (min/median/max)\n");
    for (const int size : kSizes) {
        const auto [low, high] = std::minmax_element(times[size].begin(), times[size].end());
        std::printf("%7d %10.1f   %.2f / %.2f / %.2f\n", size, median(times[size]), *low / floor,
                    median(times[size]) / floor, *high / floor);
    }
    return 0;
}
