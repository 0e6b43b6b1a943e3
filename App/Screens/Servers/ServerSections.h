#pragma once

#include <QString>

#include <cstdint>

// The rows of the sectioned server table for F favourites, R recent servers
// and A servers in all: a header row at the top of each section present
// ("All Servers" always), then one item row per list row.
class ServerSections {
public:
    enum class List { None, Favourites, Recent, All };

    struct Row {
        List list = List::None; // None for a header row or a row out of range
        QString header;         // set for a header row
        std::int64_t index = 0; // the row of `list`
    };

    ServerSections(std::int64_t favourites, std::int64_t recent, std::int64_t all);

    std::int64_t numberOfRows() const;
    bool isHeader(std::int64_t row) const;
    Row rowAt(std::int64_t row) const;

private:
    std::int64_t favourites_;
    std::int64_t recent_;
    std::int64_t all_;
};
