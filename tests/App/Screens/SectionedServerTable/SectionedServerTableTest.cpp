// The sectioned server table's layout for each combination of sections: the
// rows as a header text or the sid of the server they show.
#include "App/Screens/SectionedServerTable.h"

#include <gtest/gtest.h>

namespace {

std::vector<ServerRow> rows(std::initializer_list<const char*> sids) {
    std::vector<ServerRow> list;
    for (const char* sid : sids) {
        list.emplace_back().append(sid); // "sid" is the first column
    }
    return list;
}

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
    EXPECT_EQ(full.server(9), nullptr);
    EXPECT_FALSE(full.isHeader(9));
    EXPECT_FALSE(full.headerText(9));
}
