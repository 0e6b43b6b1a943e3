/*
 * Writes the row and section lines of the server tables to the log, telling sections apart by the
 * exact text of their header.
 */
#include "App/Screens/ServerTableLog.h"

#include "Platform/Log/Log.h"

namespace ServerTableLog {

void headerFound(std::int64_t row) {
    Log::notice("Header is on %ld", static_cast<long>(row));
}

void headerShown(const QString& header, bool favouritesAndRecent) {
    if (!favouritesAndRecent) {
        return;
    }
    // Only the "Favorite" spelling is compared, as that is the title used when a recent section
    // follows the favourites.
    if (header == QLatin1String("Favorite Servers")) {
        Log::line("Its is in Favourite");
    } else if (header == QLatin1String("Recent Servers")) {
        Log::line("Its is in Recent");
    } else if (header == QLatin1String("All Servers")) {
        Log::line("Its is in All");
    }
}

void itemShown(std::int64_t row) {
    Log::notice("Current row is %ld", static_cast<long>(row));
    if (row == 127) {
        Log::line("Do Debug");
    }
}

} // namespace ServerTableLog
