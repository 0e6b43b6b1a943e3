/*
 * Checks the queries and updates of DataBase on a store that holds only what each test inserts.
 * Rows come back as maps from column name to text, with "(null)" for a value that was not set, and
 * column() picks one field from each row so that content and order are compared together.
 */
#include <string>
#include <vector>

#include "tests/support/store/StoreFixture.h"

namespace {

using Strings = std::vector<std::string>;

class StoreQueries : public StoreTest {
protected:
    // The table has to exist before the first insert of a test.
    void SetUp() override { db_.createTableNamed(); }

    // Servers 1..count, each with its own country.
    void insertServers(int count) {
        for (int sid = 1; sid <= count; ++sid) {
            db_.insertServer(element({{"sid", sid}, {"country", "Land " + std::to_string(sid)}}));
        }
    }

    // The base class is constructed first, so its path() can already be used here.
    DataBase db_{path()};
};

TEST_F(StoreQueries, HistoryIsTheFiveNewestChoices) {
    insertServers(8);
    // Also too large for 32 bits, so a time that was narrowed on its way into or out of the store
    // would not match.
    const std::int64_t base = 5'000'000'000; // past 2038
    const int order[] = {3, 1, 7, 2, 6, 4};  // chosen in this order, 8 and 5 never
    for (int step = 0; step < 6; ++step) {
        db_.InsertTime(std::to_string(order[step]), base + step);
    }
    const auto history = db_.getHistoryServers();
    // Six servers were chosen and five are returned, newest first. Server 3, chosen first, drops
    // out, and 5 and 8 do not appear since they have no time.
    EXPECT_EQ(column(history, "sid"), (Strings{"4", "6", "2", "7", "1"}));
    EXPECT_EQ(history.front().at("time"), std::to_string(base + 5));
}

TEST_F(StoreQueries, PingedServersFastestFirstWithoutFailedMeasurements) {
    insertServers(4);
    db_.InsertPing("1", "30");
    // "0.0" marks a failed measurement and is also what a server holds before its first one, so
    // servers 2 and 4 are both left out.
    db_.InsertPing("2", "0.0");
    db_.InsertPing("3", "10");
    EXPECT_EQ(column(db_.getPingedServers(), "sid"), (Strings{"3", "1"}));
}

TEST_F(StoreQueries, FreeServersOnly) {
    db_.insertServer(element({{"sid", 1}, {"free", "1"}}));
    db_.insertServer(element({{"sid", 2}, {"free", "0"}}));
    // The flag may arrive as text or as a number; both count as free.
    db_.insertServer(element({{"sid", 3}, {"free", 1}}));
    EXPECT_EQ(column(db_.getAllFreeServers(), "sid"), (Strings{"1", "3"}));
}

TEST_F(StoreQueries, SearchBindsTheTextAsALikePattern) {
    const char* countries[] = {"United States", "United Kingdom", "Côte d'Ivoire", "100% Pure"};
    int sid = 0;
    for (const char* country : countries) {
        db_.insertServer(element({{"sid", ++sid}, {"country", country}}));
    }
    // This server has no country, so even the empty text and "%" do not find it.
    db_.insertServer(element({{"sid", ++sid}}));

    struct SearchCase {
        std::string text;
        Strings sids;
    };
    // The text may match anywhere in the country, and ASCII case is ignored. In "0_ P" the
    // underscore stands for one character, here the percent sign of "100% Pure". Quotes and SQL
    // words are plain search text, and the row count below shows that they changed nothing.
    const SearchCase cases[] = {
        {"united", {"1", "2"}}, {"KINGDOM", {"2"}},         {"d'Iv", {"3"}},
        {"'", {"3"}},           {"", {"1", "2", "3", "4"}}, {"%", {"1", "2", "3", "4"}},
        {"0_ P", {"4"}},        {"x' OR '1'='1", {}},       {"'; DROP TABLE Server; --", {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(column(db_.getSearchServersWithSearch(c.text), "sid"), c.sids);
    }
    EXPECT_EQ(db_.getAllServers().size(), 5u);
}

TEST_F(StoreQueries, FlagOfTheFirstServerOfACountry) {
    db_.insertServer(element({{"sid", 9}, {"country", "Germany"}, {"iso", "de-2"}}));
    db_.insertServer(element({{"sid", 4}, {"country", "Germany"}, {"iso", "de"}}));
    db_.insertServer(element({{"sid", 5}, {"country", "O'Land"}}));
    // Server 4 wins although server 9 was inserted earlier, so first means the lowest sid. A known
    // country without a flag gives "(null)", an unknown one gives no value, and case matters here,
    // unlike in the search.
    EXPECT_EQ(db_.getSelectedServersFlag("Germany"), "de");
    EXPECT_EQ(db_.getSelectedServersFlag("O'Land"), "(null)");
    EXPECT_FALSE(db_.getSelectedServersFlag("germany"));
    EXPECT_FALSE(db_.getSelectedServersFlag("France"));
}

TEST_F(StoreQueries, AtMostFiveFavourites) {
    insertServers(7);
    Strings alerts;
    db_.setFavouriteLimitAlert([&](const std::string& message) { alerts.push_back(message); });
    for (const char* sid : {"1", "2", "3", "4", "5"}) {
        db_.SetFav(sid);
    }
    EXPECT_EQ(db_.GetNumberOfFav(), 5);
    EXPECT_TRUE(alerts.empty());

    // SetFav toggles. With five favourites set, a sixth is refused with an alert and its status
    // stays 0; switching server 2 off makes room, and the next attempt succeeds without another
    // alert.
    db_.SetFav("6");
    EXPECT_EQ(alerts, Strings{"You cannot favourite  more than five"});
    EXPECT_EQ(db_.GetFavStatus("6"), 0);
    EXPECT_EQ(db_.GetNumberOfFav(), 5);

    db_.SetFav("2");
    EXPECT_EQ(db_.GetFavStatus("2"), 0);
    db_.SetFav("6");
    EXPECT_EQ(db_.GetFavStatus("6"), 1);
    EXPECT_EQ(alerts.size(), 1u);

    const auto favourites = db_.getFavServers();
    EXPECT_EQ(column(favourites, "sid"), (Strings{"1", "3", "4", "5", "6"}));
    EXPECT_EQ(favourites.front().count("time"), 0u);
    const auto all = db_.getAllServers();
    // A favourite that was switched off holds "0", while server 7, which was never touched, still
    // has no value.
    EXPECT_EQ(all[1].at("fav"), "0");
    EXPECT_EQ(all[6].at("fav"), "(null)");
}

TEST_F(StoreQueries, UrlsInTheOrderAdded) {
    for (const char* url : {"https://b.example/", "https://a.example/it's", "https://c.example/"}) {
        db_.InsertURL(url);
    }
    // A duplicate address throws and leaves the list unchanged, whereas deleting an unknown one is
    // silently accepted.
    EXPECT_THROW(db_.InsertURL("https://a.example/it's"), StoreError);
    db_.DeleteURL("https://missing.example/");
    db_.DeleteURL("https://b.example/");
    EXPECT_EQ(db_.GetUrls(), (Strings{"https://a.example/it's", "https://c.example/"}));
}

// The three updates must not create a row for server 2, nor touch server 1, which keeps the values
// it had after the insert.
TEST_F(StoreQueries, UpdatesOfAnUnknownSidChangeNothing) {
    insertServers(1);
    db_.InsertPing("2", "50");
    db_.InsertTime("2", 10);
    db_.SetFav("2");
    const ServerRow row = db_.getAllServers().front();
    EXPECT_EQ(row.at("ping"), "0.0");
    EXPECT_EQ(row.at("time"), "0");
    EXPECT_EQ(row.at("fav"), "(null)");
    EXPECT_EQ(db_.getAllServers().size(), 1u);
}

} // namespace
