#pragma once

#include <QString>

#include <cstdint>

// The lines both server tables log as they lay out and draw their rows.
namespace ServerTableLog {

// "Header is on <row>".
void headerFound(std::int64_t row);
// With favourites and recent servers both listed: which section the header opens.
void headerShown(const QString& header, bool favouritesAndRecent);
// "Current row is <row>", and "Do Debug" at row 127.
void itemShown(std::int64_t row);

} // namespace ServerTableLog
