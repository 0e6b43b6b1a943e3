#pragma once

#include "App/Data/ServerRow.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The layout of the server table with up to three sections (favourites,
// recently chosen, all): a header row at the top of each section present,
// then one row per server. "All Servers" is always there; a section of no
// rows is left out. The lists are referred to, not copied: lay the table out
// again when one of them gains or loses its first row.
class SectionedServerTable {
public:
    SectionedServerTable(const std::vector<ServerRow>& favourites,
                         const std::vector<ServerRow>& recent, const std::vector<ServerRow>& all);

    std::size_t rowCount() const;
    bool isHeader(std::size_t row) const;
    // The header's text; nothing for an item row.
    std::optional<QString> headerText(std::size_t row) const;
    // The server of an item row; null for a header row or a row past the end.
    const ServerRow* server(std::size_t row) const;

private:
    struct Section {
        QString title;
        const std::vector<ServerRow>* rows;
    };
    // The section whose rows include `row`, and the row's position in it
    // (0 for its header).
    std::optional<std::pair<const Section*, std::size_t>> locate(std::size_t row) const;

    std::vector<Section> sections_;
};
