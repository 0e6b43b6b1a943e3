// The sectioned server table's layout for each combination of sections: the
// rows as a header text or the sid of the server they show.
#include "App/Screens/SectionedServerTable.h"
#include "App/Screens/SectionedServerTableModel.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

namespace {

// Builds small server lists that hold nothing but sids and checks how they are laid out as one run
// of header and server rows. The first test reads SectionedServerTable directly, through layout,
// which turns every row into a text to compare. The second asks the model for cell data, as a view
// does when it draws, and compares the captured log lines. A row number counts headers too, so a
// server's row lies below its place in its own list.
std::vector<ServerRow> rows(std::initializer_list<const char*> sids) {
    std::vector<ServerRow> list;
    for (const char* sid : sids) {
        list.emplace_back().append(sid); // "sid" is the first column
    }
    return list;
}

// Gives headers as "[text]" and servers as their sid. On the way it checks that each row is
// exactly one of the two: a header has no server, and a row without header text does not call
// itself a header.
std::vector<std::string> layout(const SectionedServerTable& table) {
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (const auto header = table.headerText(row)) {
            EXPECT_TRUE(table.isHeader(row));
            EXPECT_EQ(table.server(row), nullptr);
            shown.push_back("[" + header->toStdString() + "]");
        } else {
            EXPECT_FALSE(table.isHeader(row));
            shown.push_back(table.server(row)->at("sid"));
        }
    }
    return shown;
}

} // namespace

TEST(SectionedServerTable, EachCombinationOfSectionsHasItsHeadersAndRows) {
    const auto none = rows({});
    const auto favourites = rows({"f1"});
    const auto recent = rows({"r1", "r2"});
    const auto all = rows({"a1", "a2", "a3"});
    const struct {
        const std::vector<ServerRow>& favourites;
        const std::vector<ServerRow>& recent;
        const std::vector<ServerRow>& all;
        // The texts are compared exactly: the favourites header is spelt "Favourite" when there
        // are no recent servers and "Favorite" when there are. Favourites and recent servers get a
        // header only if they have rows, while "All Servers" is there even when empty.
        std::vector<std::string> expected;
    } table[] = {
        {none, none, none, {"[All Servers]"}},
        {none, none, all, {"[All Servers]", "a1", "a2", "a3"}},
        {favourites, none, all, {"[Favourite Servers]", "f1", "[All Servers]", "a1", "a2", "a3"}},
        {none, recent, all, {"[Recent Servers]", "r1", "r2", "[All Servers]", "a1", "a2", "a3"}},
        {favourites,
         recent,
         all,
         {"[Favorite Servers]", "f1", "[Recent Servers]", "r1", "r2", "[All Servers]", "a1", "a2",
          "a3"}},
        {favourites,
         recent,
         none,
         {"[Favorite Servers]", "f1", "[Recent Servers]", "r1", "r2", "[All Servers]"}},
    };
    for (const auto& c : table) {
        const SectionedServerTable sectioned(c.favourites, c.recent, c.all);
        EXPECT_EQ(layout(sectioned), c.expected);
        EXPECT_EQ(sectioned.rowCount(), c.expected.size());
    }
    const SectionedServerTable full(favourites, recent, all);
    // The full table has 3 headers and 1 + 2 + 3 servers, so its rows are 0 to 8 and 9 is the
    // first one past the end. There the accessors answer with nothing instead of failing.
    EXPECT_EQ(full.server(9), nullptr);
    EXPECT_FALSE(full.isHeader(9));
    EXPECT_FALSE(full.headerText(9));
}

// Drawing the rows logs them: the section each header opens when favourites
// and recent servers are both listed, every item row, and "Do Debug" at 127.
TEST(SectionedServerTable, DrawingTheRowsLogsThem) {
    const auto none = rows({});
    const auto favourites = rows({"f1"});
    const auto recent = rows({"r1", "r2"});
    std::vector<ServerRow> many;
    for (int sid = 0; sid < 130; ++sid) {
        many.emplace_back().append(std::to_string(sid));
    }
    const struct {
        const char* name;
        const std::vector<ServerRow>& favourites;
        const std::vector<ServerRow>& recent;
        // The rows({"a1"}) given below is a temporary. Bound to a reference member in a braced
        // aggregate, it lives as long as the table; passed through a constructor it would not.
        const std::vector<ServerRow>& all;
        std::vector<std::string> expected;
    } table[] = {
        {"three sections",
         favourites,
         recent,
         rows({"a1"}),
         {"Header is on 0", "Its is in Favourite", "Current row is 1", "Header is on 2",
          "Its is in Recent", "Current row is 3", "Current row is 4", "Header is on 5",
          "Its is in All", "Current row is 6"}},
        {"favourites only",
         favourites,
         none,
         none,
         {"Header is on 0", "Current row is 1", "Header is on 2"}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const SectionedServerTableModel model(c.favourites, c.recent, c.all);
        CapturedLog log;
        // One column is asked for in each row, so the log holds one drawing of each row from top
        // to bottom.
        for (int row = 0; row < model.rowCount(); ++row) {
            (void)model.data(model.index(row, SectionedServerTableModel::FlagsColumn),
                             Qt::DisplayRole);
        }
        EXPECT_EQ(log.lines(), c.expected);
    }
    // One header and 130 servers make rows 0 to 130, so both 127 and its neighbour 128 exist.
    const SectionedServerTableModel longList(none, none, many);
    CapturedLog log;
    (void)longList.data(longList.index(127, SectionedServerTableModel::NameColumn),
                        Qt::DisplayRole);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Current row is 127", "Do Debug"}));
    (void)longList.data(longList.index(128, SectionedServerTableModel::NameColumn),
                        Qt::DisplayRole);
    // The log still holds the line from row 127, so a count of 1 means that row 128 added none.
    EXPECT_EQ(log.count("Do Debug"), 1U);
}
