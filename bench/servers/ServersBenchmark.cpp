// The classic server list over stores of 1,000, 10,000 and 100,000 servers:
// opening the screen, the reload after a search keystroke and a favourite
// toggle, each timed until the table is drawn again. The floor of each is the
// store query the screen makes for it, alone, timed in the same round; sizes
// alternate round by round. Prints median milliseconds and the ratio to the
// floor (min/median/max of the rounds).
#include "App/Data/DataBase.h"
#include "App/Data/QTServerElement.h"
#include "App/Screens/Servers/Servers.h"
#include "App/Source/AppSharedObjects.h"
#include "bench/support/RoundStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 7;
const int kSizes[] = {1000, 10000, 100000};
const char* const kCountries[] = {"Germany", "France", "Japan",  "Canada", "Sweden",
                                  "Brazil",  "Norway", "Poland", "Kenya",  "Chile"};
const char* const kIsos[] = {"de", "fr", "jp", "ca", "se", "br", "no", "pl", "ke", "cl"};
const char* const kKeystroke = "a";

// Open and keystroke gain one value a round on each side, favourite gains two, so after 7 rounds
// they hold 7, 7 and 14 values.
struct Samples {
    std::vector<double> screen;
    std::vector<double> floor;
};
// Keyed by size, then by what was timed.
std::map<int, std::map<std::string, Samples>> samples;
// Each directory must outlive the rounds: QTemporaryDir deletes its folder when destroyed, and the
// store inside would go with it.
std::map<int, std::unique_ptr<QTemporaryDir>> homes;

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Nothing here passes a path to DataBase or Servers, so HOME has to be switched before either is
// constructed. A size that fillStore has not prepared makes at() throw.
void useStoreOf(int size) {
    qputenv("HOME", homes.at(size)->path().toUtf8());
}

void fillStore(int size) {
    homes[size] = std::make_unique<QTemporaryDir>();
    useStoreOf(size);
    std::vector<QTServerElement> servers;
    servers.reserve(static_cast<std::size_t>(size));
    for (int sid = 1; sid <= size; ++sid) {
        // Picks the same position in kCountries and kIsos, so both need ten entries in matching
        // order: sid 10 gives 0, Germany and de, while sid 11 gives 1, France and fr.
        const int pick = sid % 10;
        servers.emplace_back(nlohmann::json{{"sid", std::to_string(sid)},
                                            {"country", kCountries[pick]},
                                            {"dns", "vpn" + std::to_string(sid) + ".example"},
                                            {"port", "1194"},
                                            {"pptp", "1"},
                                            {"l2Tp", "1"},
                                            {"tcp", "1"},
                                            {"udp", "1"},
                                            {"enable", "1"},
                                            {"maintmode", "0"},
                                            {"iso", kIsos[pick]},
                                            {"free", "1"}});
    }
    DataBase store;
    store.createTableNamed();
    store.insertServers(servers);
}

// grab() renders the view at once into a pixmap, so the caller's timer covers the painting even if
// processEvents() delivered no paint event.
void drawn(Servers& screen) {
    QCoreApplication::processEvents();
    screen.view()->grab();
}

void measureRound(int size) {
    useStoreOf(size);
    auto& timed = samples[size];
    {
        // The floors use a DataBase of their own, which is destroyed at the end of this block,
        // before the screen is built.
        DataBase store;
        timed["open"].floor.push_back(millisecondsOf([&] {
            store.getAllServers();
            store.getFavServers();
            store.getHistoryServers();
        }));
        timed["keystroke"].floor.push_back(
            millisecondsOf([&] { store.getSearchServersWithSearch(kKeystroke); }));
        // Twice, so the favourite mark is back where it was.
        for (int toggle = 0; toggle < 2; ++toggle) {
            timed["favourite"].floor.push_back(millisecondsOf([&] {
                store.SetFav("1");
                store.getAllServers();
                store.getFavServers();
                store.getHistoryServers();
            }));
        }
    }
    // Held outside the timed lambda so that destroying the screen is not counted and the same open
    // screen serves the toggles and the keystroke.
    std::unique_ptr<Servers> screen;
    timed["open"].screen.push_back(millisecondsOf([&] {
        screen = std::make_unique<Servers>();
        screen->view()->resize(480, 640);
        screen->view()->show();
        drawn(*screen);
    }));
    // Server 1 is in each store because sids start at 1. An even number of toggles leaves the next
    // round the same favourites to load.
    for (int toggle = 0; toggle < 2; ++toggle) {
        timed["favourite"].screen.push_back(millisecondsOf([&] {
            screen->makeFavWithID(1);
            drawn(*screen);
        }));
    }
    // Timed last because the inserted text stays in the search box; the toggles thus run before
    // anything is typed.
    timed["keystroke"].screen.push_back(millisecondsOf([&] {
        screen->TxtServerSearch->insert(QString::fromLatin1(kKeystroke));
        drawn(*screen);
    }));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    AppSharedObjects sharedObjects;
    for (const int size : kSizes) {
        fillStore(size);
    }
    for (int round = 0; round < kRounds; ++round) {
        for (const int size : kSizes) {
            measureRound(size);
        }
    }
    std::printf("servers  action      screen ms  floor ms   ratio to floor (min/median/max)\n");
    for (const int size : kSizes) {
        for (const auto& [action, timed] : samples[size]) {
            const double floor = median(timed.floor);
            // All three ratios divide by the median floor, not by the floor of their own round:
            // screen times of 12, 15 and 30 ms over a floor of 10 print 1.2, 1.5 and 3.0.
            const auto [low, high] = std::minmax_element(timed.screen.begin(), timed.screen.end());
            std::printf("%7d  %-10s %9.1f %9.1f   %.1f / %.1f / %.1f\n", size, action.c_str(),
                        median(timed.screen), floor, *low / floor, median(timed.screen) / floor,
                        *high / floor);
        }
    }
    // The size 10000 has to stay in kSizes; otherwise operator[] would add an empty entry and
    // there would be no times to take a median of.
    const double keystroke = median(samples[10000]["keystroke"].screen);
    std::printf("\nkeystroke at 10,000 servers: %.1f ms, %s 16 ms\n", keystroke,
                keystroke < 16.0 ? "under" : "over");
    return 0;
}
