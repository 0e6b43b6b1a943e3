/*
 * Checks how three list sizes become one flat run of table rows, headers included. A helper walks
 * the rows from 0 up to the reported count and turns them into short strings, so a whole table can
 * be compared with an expected list in one step. The tests cover absent and present sections, a
 * larger table checked by position, and row numbers outside the table. They work on plain counts,
 * with no store or widget.
 */
#include "App/Screens/Servers/ServerSections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = ServerSections::List;

// Each row of the table written out: "H:<header>" or "<list letter><index>".
std::vector<std::string> layout(const ServerSections& sections) {
    std::vector<std::string> rows;
    for (std::int64_t row = 0; row < sections.numberOfRows(); ++row) {
        const ServerSections::Row found = sections.rowAt(row);
        if (sections.isHeader(row)) {
            rows.push_back("H:" + found.header.toStdString());
            continue;
        }
        // A row that is no header and belongs to no list prints as '?', which no expected row
        // contains, so it fails the comparison.
        const char letter = found.list == List::Favourites ? 'F'
                            : found.list == List::Recent   ? 'R'
                            : found.list == List::All      ? 'A'
                                                           : '?';
        rows.push_back(letter + std::to_string(found.index));
    }
    return rows;
}

struct SectionCase {
    const char* name;
    std::int64_t favourites, recent, all;
    std::vector<std::string> rows;
};

TEST(ServerSectionsTest, LaysOutTheFourCases) {
    const std::vector<SectionCase> cases{
        {"empty store", 0, 0, 0, {"H:All Servers"}},
        {"all only", 0, 0, 2, {"H:All Servers", "A0", "A1"}},
        {"favourites alone",
         2,
         0,
         3,
         {"H:Favourite Servers", "F0", "F1", "H:All Servers", "A0", "A1", "A2"}},
        {"recent alone", 0, 1, 2, {"H:Recent Servers", "R0", "H:All Servers", "A0", "A1"}},
        {"favourites and recent",
         1,
         2,
         3,
         {"H:Favorite Servers", "F0", "H:Recent Servers", "R0", "R1", "H:All Servers", "A0", "A1",
          "A2"}},
        {"favourites, no servers listed", 1, 0, 0, {"H:Favourite Servers", "F0", "H:All Servers"}},
    };
    for (const SectionCase& c : cases) {
        const ServerSections sections(c.favourites, c.recent, c.all);
        EXPECT_EQ(layout(sections), c.rows) << c.name;
        EXPECT_EQ(sections.numberOfRows(), static_cast<std::int64_t>(c.rows.size())) << c.name;
    }
}

TEST(ServerSectionsTest, TwoFavouritesAndTenServersGiveFourteenRows) {
    const ServerSections sections(2, 0, 10);
    // Header 0, favourites 1 and 2, header 3, servers 4 to 13: 1 + 2 + 1 + 10 = 14.
    EXPECT_EQ(sections.numberOfRows(), 14);
    EXPECT_TRUE(sections.isHeader(0));
    EXPECT_TRUE(sections.isHeader(3));
    EXPECT_EQ(sections.rowAt(4).list, List::All);
    EXPECT_EQ(sections.rowAt(4).index, 0);
    EXPECT_EQ(sections.rowAt(13).index, 9);
}

TEST(ServerSectionsTest, RowsOutsideTheTableAreNeitherHeadersNorItems) {
    const ServerSections sections(1, 1, 1);
    // Three headers and three items make 6 rows, numbered 0 to 5, so numberOfRows() is the first
    // row past the end.
    for (const std::int64_t row : {std::int64_t{-1}, sections.numberOfRows(), std::int64_t{1000}}) {
        EXPECT_FALSE(sections.isHeader(row)) << row;
        EXPECT_EQ(sections.rowAt(row).list, List::None) << row;
    }
}

} // namespace
