// The screens' refresh of the store from a server-list reply of 1,000 and
// 10,000 servers (parsed and stored as the screens do, ServerListRefresh), and
// the server-list queries over 1,000 servers, each against the raw SQLite
// floor for the same rows: the same parse, then one prepared upsert in one
// transaction.
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "App/Data/DataBase.h"
#include "App/Data/QTServer.h"
#include "App/Data/ServerListRefresh.h"
#include "bench/store/RatioReporter.h"
#include "bench/store/RawStore.h"

namespace {

constexpr int kServers = 1000;

nlohmann::json serverJson(int sid);

std::vector<QTServerElement> serverList() {
    std::vector<QTServerElement> elements;
    for (int sid = 1; sid <= kServers; ++sid) {
        elements.push_back(QTServerElement::fromJSONDictionary(serverJson(sid)));
    }
    return elements;
}

// The server-list reply of `count` servers, as the service sends it.
QString replyOf(int count) {
    nlohmann::json servers = nlohmann::json::array();
    for (int sid = 1; sid <= count; ++sid) {
        servers.push_back(serverJson(sid));
    }
    return QString::fromStdString(
        nlohmann::json{{"error", "0"}, {"message", "success"}, {"servers", servers}}.dump());
}

// Depends on sid alone, so repeated replies carry identical rows. Sid 12 gives Côte d'Ivoire,
// flag-2, p2p 0 and free "1"; sid 11 gives Germany, flag-1, p2p 1 and free "0". p2p is a JSON
// number, the other fields are strings.
nlohmann::json serverJson(int sid) {
    const char* countries[] = {"United States", "Germany",        "Côte d'Ivoire", "Japan",
                               "Brazil",        "United Kingdom", "Canada",        "France",
                               "Netherlands",   "Singapore"};
    {
        const std::string country = countries[sid % 10];
        return nlohmann::json({
            {"sid", std::to_string(sid)},
            {"country", country},
            {"dns", "vpn" + std::to_string(sid) + ".example.net"},
            {"port", "1194"},
            {"psk", "shared"},
            {"pptp", "1"},
            {"l2tp", "1"},
            {"tcp", "1"},
            {"udp", "1"},
            {"openconnect", "0"},
            {"ikev2", "1"},
            {"sstp", "0"},
            {"p2p", sid % 2},
            {"videostreaming", "1"},
            {"security", "1"},
            {"voip", "0"},
            {"enable", "1"},
            {"maintmode", "0"},
            {"iso", "flag-" + std::to_string(sid % 10)},
            {"free", sid % 3 == 0 ? "1" : "0"},
        });
    }
}

// One store file filled from the list, with measured, chosen and favourite servers.
struct Fixture {
    // dir has to be declared before storePath, because members are initialised in declaration
    // order and the path is built from it.
    Fixture() : elements(serverList()), storePath(dir.filePath("Servers.db").toStdString()) {
        DataBase db(storePath);
        db.createTableNamed();
        for (const QTServerElement& element : elements) {
            db.insertServer(element);
        }
        // Every other server gets a ping: 500 rows from 21 to 199, as sid 179 gives 199 and sid
        // 181 starts again at 21. All are above 0, which the raw pinged query requires.
        for (int sid = 1; sid <= kServers; sid += 2) {
            db.InsertPing(std::to_string(sid), std::to_string(20 + sid % 180));
        }
        // Sids 7 to 140 get rising times, so the raw history query, newest first with a limit of
        // 5, returns 140, 133, 126, 119 and 112.
        for (int sid = 1; sid <= 20; ++sid) {
            db.InsertTime(std::to_string(sid * 7), 1'700'000'000 + sid);
        }
        for (int sid = 1; sid <= 5; ++sid) {
            db.SetFav(std::to_string(sid * 11));
        }
    }
    QTemporaryDir dir;
    std::vector<QTServerElement> elements;
    std::string storePath;
};

// Built on the first call and then shared. The benchmarks call it ahead of their timed loops, so
// the filling is not measured.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The reply's servers go over the stored ones again at each round, as a
// refresh of an unchanged list does.
void refreshStore(benchmark::State& state, int count) {
    const QString reply = replyOf(count);
    // A file of its own for each count keeps the refresh away from the rows the query benchmarks
    // read.
    const std::string path =
        fixture().dir.filePath(QStringLiteral("Refresh-%1.db").arg(count)).toStdString();
    DataBase(path).createTableNamed();
    for (auto _ : state) {
        const ServerListRefresh refresh = ServerListRefresh::run(reply, path);
        if (refresh.unreadable || refresh.storeFailure) {
            state.SkipWithError("the refresh failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Parses inside the timed loop so that both sides of the ratio pay for it. The first pass over a
// new file inserts the rows, later ones take the update branch of the upsert.
void refreshRaw(benchmark::State& state, int count) {
    const QString reply = replyOf(count);
    RawStore raw(fixture().dir.filePath(QStringLiteral("Raw-%1.db").arg(count)).toStdString());
    for (auto _ : state) {
        const std::optional<QTServer> parsed =
            QTServer::fromJSON(reply, TextEncoding::UTF8, nullptr);
        // Both dereferences need a reply that parses and has a server list, which replyOf() is
        // there to build.
        raw.refresh(*parsed->servers());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Query> void queryStore(benchmark::State& state, Query query) {
    DataBase db(fixture().storePath);
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(db));
    }
}

void queryRaw(benchmark::State& state, const char* sql, const char* parameter) {
    RawStore raw(fixture().storePath);
    // Made once ahead of the loop, and passed by address only if the statement has a parameter; a
    // null pointer makes rows() bind nothing.
    const std::string text = parameter ? parameter : "";
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.rows(sql, parameter ? &text : nullptr));
    }
}

// RatioReporter pairs results by name, so both halves need the same prefix before /Store and /Raw.
// They also need the same unit, since the adjusted times are in each benchmark's own unit:
// milliseconds over microseconds would be off by a factor of 1000.
void registerAll() {
    for (const int count : {1000, 10000}) {
        const std::string name = "Refresh" + std::to_string(count);
        benchmark::RegisterBenchmark((name + "/Store").c_str(), refreshStore, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/Raw").c_str(), refreshRaw, count)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark("AllServers/Store", [](benchmark::State& state) {
        queryStore(state, [](DataBase& db) { return db.getAllServers(); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AllServers/Raw", [](benchmark::State& state) {
        queryRaw(state, "SELECT * FROM Server", nullptr);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Search/Store", [](benchmark::State& state) {
        queryStore(state, [](DataBase& db) { return db.getSearchServersWithSearch("an"); });
    })->Unit(benchmark::kMicrosecond);
    // The wildcards are written out here, while getSearchServersWithSearch() is given the bare
    // text. The pattern matches Germany, Japan, Canada, France and Netherlands, 500 of the 1,000
    // rows.
    benchmark::RegisterBenchmark("Search/Raw", [](benchmark::State& state) {
        queryRaw(state, "SELECT * FROM Server WHERE country LIKE ?", "%an%");
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pinged/Store", [](benchmark::State& state) {
        queryStore(state, [](DataBase& db) { return db.getPingedServers(); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pinged/Raw", [](benchmark::State& state) {
        queryRaw(state, "Select * from Server where ping > 0 order by ping asc", nullptr);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("History/Store", [](benchmark::State& state) {
        queryStore(state, [](DataBase& db) { return db.getHistoryServers(); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("History/Raw", [](benchmark::State& state) {
        queryRaw(state, "SELECT * FROM 'Server' where time > 0 ORDER BY time DESC limit 5",
                 nullptr);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerAll();
    // Takes the place of the default console reporter. A command-line filter that leaves out a Raw
    // benchmark also leaves out the ratio of its Store twin.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
