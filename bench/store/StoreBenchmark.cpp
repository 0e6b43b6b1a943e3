// Refreshing the store from a 1,000-server list and the server-list queries
// over it, each against the raw SQLite floor for the same rows.
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "App/Data/DataBase.h"
#include "bench/store/RatioReporter.h"
#include "bench/store/RawStore.h"

namespace {

constexpr int kServers = 1000;

std::vector<QTServerElement> serverList() {
    const char* countries[] = {"United States", "Germany",        "Côte d'Ivoire", "Japan",
                               "Brazil",        "United Kingdom", "Canada",        "France",
                               "Netherlands",   "Singapore"};
    std::vector<QTServerElement> elements;
    for (int sid = 1; sid <= kServers; ++sid) {
        const std::string country = countries[sid % 10];
        elements.push_back(QTServerElement::fromJSONDictionary({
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
        }));
    }
    return elements;
}

// One store file filled from the list, with measured, chosen and favourite servers.
struct Fixture {
    Fixture() : elements(serverList()), storePath(dir.filePath("Servers.db").toStdString()) {
        DataBase db(storePath);
        db.createTableNamed();
        for (const QTServerElement& element : elements) {
            db.insertServer(element);
        }
        for (int sid = 1; sid <= kServers; sid += 2) {
            db.InsertPing(std::to_string(sid), std::to_string(20 + sid % 180));
        }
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

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void refreshStore(benchmark::State& state) {
    DataBase db(fixture().storePath);
    for (auto _ : state) {
        db.insertServers(fixture().elements);
    }
    state.SetItemsProcessed(state.iterations() * kServers);
}

void refreshRaw(benchmark::State& state) {
    RawStore raw(fixture().dir.filePath("Raw.db").toStdString());
    for (auto _ : state) {
        raw.refresh(fixture().elements);
    }
    state.SetItemsProcessed(state.iterations() * kServers);
}

template <typename Query> void queryStore(benchmark::State& state, Query query) {
    DataBase db(fixture().storePath);
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(db));
    }
}

void queryRaw(benchmark::State& state, const char* sql, const char* parameter) {
    RawStore raw(fixture().storePath);
    const std::string text = parameter ? parameter : "";
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.rows(sql, parameter ? &text : nullptr));
    }
}

void registerAll() {
    benchmark::RegisterBenchmark("Refresh/Store", refreshStore)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Refresh/Raw", refreshRaw)->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("AllServers/Store", [](benchmark::State& state) {
        queryStore(state, [](DataBase& db) { return db.getAllServers(); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AllServers/Raw", [](benchmark::State& state) {
        queryRaw(state, "SELECT * FROM Server", nullptr);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Search/Store", [](benchmark::State& state) {
        queryStore(state, [](DataBase& db) { return db.getSearchServersWithSearch("an"); });
    })->Unit(benchmark::kMicrosecond);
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
