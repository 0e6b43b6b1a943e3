/*
 * Works out the sectioned table's rows from three counts alone, without touching the lists.
 * rowAt() holds the mapping and isHeader() relies on it, while numberOfRows() adds up the same
 * sections separately, so a change to the section rules belongs in both.
 */
#include "App/Screens/Servers/ServerSections.h"

#include <array>

namespace {

struct Section {
    ServerSections::List list;
    QString header;
    std::int64_t count;
};

} // namespace

ServerSections::ServerSections(std::int64_t favourites, std::int64_t recent, std::int64_t all)
    : favourites_(favourites), recent_(recent), all_(all) {}

std::int64_t ServerSections::numberOfRows() const {
    return (favourites_ > 0 ? favourites_ + 1 : 0) + (recent_ > 0 ? recent_ + 1 : 0) + all_ + 1;
}

bool ServerSections::isHeader(std::int64_t row) const {
    const Row found = rowAt(row);
    // A row out of range has List::None too; only the header text tells the two apart.
    return found.list == List::None && !found.header.isEmpty();
}

ServerSections::Row ServerSections::rowAt(std::int64_t row) const {
    // With favourites alone above "All Servers" the header reads in British
    // spelling, followed by the recent section in American: both as shown.
    const QString favourites =
        recent_ > 0 ? QStringLiteral("Favorite Servers") : QStringLiteral("Favourite Servers");
    const std::array<Section, 3> sections{{
        {List::Favourites, favourites, favourites_},
        {List::Recent, QStringLiteral("Recent Servers"), recent_},
        {List::All, QStringLiteral("All Servers"), all_},
    }};
    // `first` is the table row of the current section's header. With 2 favourites, 3 recent
    // servers and 5 in all, the headers are at 0, 3 and 7, so row 9 is index 9 - 7 - 1 = 1 of all
    // servers.
    std::int64_t first = 0;
    for (const Section& section : sections) {
        if (section.count == 0 && section.list != List::All)
            continue;
        if (row == first)
            return {List::None, section.header, 0};
        if (row > first && row <= first + section.count)
            return {section.list, QString(), row - first - 1};
        first += section.count + 1;
    }
    // Reached for a negative row or one past the last section.
    return {};
}
