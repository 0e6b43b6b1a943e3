// The classic server list's refresh from the development web service with
// 10,000 and 100,000 servers: the longest stall of the event loop from the
// press of the refresh button until the table shows the list (a 1 ms timer's
// longest gap between ticks; target under 50 ms). Then the all-in-one
// screen's opening over the 100,000 stored servers against its floor, the
// same rows read and drawn in a plain table. Medians of the rounds.
#include "App/Data/DataBase.h"
#include "App/Screens/MainController.h"
#include "App/Screens/Servers/Servers.h"
#include "App/Source/AppSharedObjects.h"
#include "bench/support/BenchWebService.h"
#include "bench/support/RoundStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kRounds = 3;

// Milliseconds of the longest gap between ticks of a 1 ms timer while the
// screen's refresh runs to the table showing `count` servers.
double longestStall(Servers& screen, std::size_t count) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start(1);
    last = clock.nsecsElapsed();
    screen.BtnRefreshServers->click();
    while (screen.AllServers.size() < count) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    screen.view()->grab();
    // The tick after the table is drawn closes the last gap.
    const qint64 shown = clock.nsecsElapsed();
    while (last < shown) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return static_cast<double>(longest) / 1e6;
}

// A plain table of the stored rows: what the all-in-one screen's opening
// cannot undercut.
class RowsModel : public QAbstractTableModel {
public:
    explicit RowsModel(std::vector<ServerRow> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex&) const override { return static_cast<int>(rows_.size()); }
    int columnCount(const QModelIndex&) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        static const char* const keys[] = {"country", "ping", "fav"};
        return QString::fromStdString(
            rows_[static_cast<std::size_t>(index.row())].at(keys[index.column()]));
    }

private:
    std::vector<ServerRow> rows_;
};

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppSharedObjects sharedObjects;
    const BenchWebService service;
    if (!service.started()) {
        std::fprintf(stderr, "the development web service did not start\n");
        return 1;
    }
    std::map<int, std::vector<double>> stalls;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& [count, scenario] :
             {std::pair{10000, "servers-10000"}, std::pair{100000, "many-servers"}}) {
            if (!BenchWebService::control("/__scenario", scenario)) {
                std::fprintf(stderr, "the service refused the scenario %s\n", scenario);
                return 1;
            }
            // Every round stores the whole list anew.
            QFile::remove(QString::fromStdString(DataBase::filePath()));
            DataBase().createTableNamed();
            Servers screen;
            screen.view()->resize(480, 640);
            screen.view()->show();
            QCoreApplication::processEvents();
            stalls[count].push_back(longestStall(screen, static_cast<std::size_t>(count)));
        }
    }
    std::vector<double> opened;
    std::vector<double> floors;
    for (int round = 0; round < kRounds; ++round) {
        floors.push_back(millisecondsOf([] {
            QTableView table;
            RowsModel model(DataBase().getAllServers());
            table.setModel(&model);
            table.resize(800, 600);
            table.show();
            table.grab();
        }));
        opened.push_back(millisecondsOf([] {
            MainController screen;
            screen.view()->show();
            screen.view()->grab();
        }));
    }
    std::printf("servers  longest stall of the refresh, ms (median of %d; target < 50)\n", kRounds);
    for (const auto& [count, values] : stalls) {
        std::printf("%7d  %8.1f\n", count, median(values));
    }
    const double floor = median(floors);
    std::printf("\nall-in-one opening over 100,000 servers: %.0f ms, plain table %.0f ms, "
                "ratio %.2f (goal <= 2)\n",
                median(opened), floor, median(opened) / floor);
    return 0;
}
