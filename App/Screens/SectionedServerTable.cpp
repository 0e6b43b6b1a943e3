/*
 * Maps table rows to section headers and servers. The constructor decides which sections exist and
 * keeps pointers to the caller's lists, which must outlive this object. Sizes are read from those
 * lists at each call, and the row queries go through locate().
 */
#include "App/Screens/SectionedServerTable.h"

SectionedServerTable::SectionedServerTable(const std::vector<ServerRow>& favourites,
                                           const std::vector<ServerRow>& recent,
                                           const std::vector<ServerRow>& all) {
    // The favourites' title is spelt differently when the recent section follows.
    if (!favourites.empty()) {
        sections_.push_back({recent.empty() ? QStringLiteral("Favourite Servers")
                                            : QStringLiteral("Favorite Servers"),
                             &favourites});
    }
    if (!recent.empty()) {
        sections_.push_back({QStringLiteral("Recent Servers"), &recent});
    }
    sections_.push_back({QStringLiteral("All Servers"), &all});
}

std::size_t SectionedServerTable::rowCount() const {
    std::size_t count = 0;
    for (const Section& section : sections_) {
        // The 1 is the section's header, so "All Servers" with no servers still takes one row.
        count += 1 + section.rows->size();
    }
    return count;
}

std::optional<std::pair<const SectionedServerTable::Section*, std::size_t>>
SectionedServerTable::locate(std::size_t row) const {
    // Takes whole sections off the row until it falls inside one. With 2 favourites, no recent
    // servers and 5 in all, the sizes are 3 and 6: row 4 is past the first, becomes 1, and is the
    // first item of "All Servers".
    for (const Section& section : sections_) {
        const std::size_t size = 1 + section.rows->size();
        if (row < size) {
            return std::make_pair(&section, row);
        }
        row -= size;
    }
    return std::nullopt;
}

bool SectionedServerTable::isHeader(std::size_t row) const {
    const auto found = locate(row);
    return found && found->second == 0;
}

std::optional<QString> SectionedServerTable::headerText(std::size_t row) const {
    const auto found = locate(row);
    if (!found || found->second != 0) {
        return std::nullopt;
    }
    return found->first->title;
}

const ServerRow* SectionedServerTable::server(std::size_t row) const {
    const auto found = locate(row);
    if (!found || found->second == 0) {
        return nullptr;
    }
    // Position 0 is the header, so item positions start at 1 and list indexes one lower.
    return &found->first->rows->at(found->second - 1);
}
