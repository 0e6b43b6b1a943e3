/*
 * Answers the reads of the store. Queries for whole servers go through serverRows(), which copies
 * columns by position, while single values come from select() as a flat list of texts. All of them
 * take the handle from connection(), so a read after a failed write reopens the store and can
 * throw StoreError if that fails.
 */
#include "App/Data/DataBase.h"

#include <cstdlib>

namespace {

// Text without leading digits gives 0.
std::int32_t integerOf(const std::string& text) {
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

// Passing false for `withTime` stops after ping at index 20; true adds time at 21. Both rely on
// SELECT * returning the columns in table order.
std::vector<ServerRow> DataBase::serverRows(const std::string& sql,
                                            const std::vector<SQLValue>& values, bool withTime) {
    // "free", the table's last column, is never read.
    const int columns = withTime ? 22 : 21;
    std::vector<ServerRow> rows;
    connection().forEachRow(sql, values, [&](const SQLiteConnection::Row& row) {
        ServerRow& server = rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            server.append(row.text(column));
        }
    });
    return rows;
}

std::vector<ServerRow> DataBase::getAllServers() {
    return serverRows("SELECT * FROM Server", {}, true);
}

std::vector<ServerRow> DataBase::getAllFreeServers() {
    return serverRows("SELECT * FROM Server where free = 1", {}, true);
}

// time starts at 0 on insert, so servers never chosen are left out.
std::vector<ServerRow> DataBase::getHistoryServers() {
    return serverRows("SELECT * FROM 'Server' where time > 0 ORDER BY time DESC limit 5", {}, true);
}

std::vector<ServerRow> DataBase::getPingedServers() {
    return serverRows("Select * from Server where ping > 0 order by ping asc", {}, true);
}

// The pattern is bound as a value, so quotes in `search` cannot break the statement. An empty
// search gives "%%", which matches every row that has a country.
std::vector<ServerRow> DataBase::getSearchServersWithSearch(const std::string& search) {
    return serverRows("SELECT * FROM Server WHERE country LIKE ?", {"%" + search + "%"}, true);
}

std::vector<ServerRow> DataBase::getFavServers() {
    return serverRows("SELECT * FROM Server WHERE fav = 1", {}, false);
}

// The sid is turned into a number first: "12" looks up 12, and text without leading digits looks
// up 0.
std::optional<ServerRow> DataBase::getSelectedServers(const std::string& sid) {
    const std::int64_t key = std::strtoll(sid.c_str(), nullptr, 10);
    std::vector<ServerRow> rows = serverRows("SELECT * FROM Server WHERE sid = ?", {key}, false);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

// Several servers can share a country; the first row returned decides.
std::optional<std::string> DataBase::getSelectedServersFlag(const std::string& country) {
    auto isos = connection().select("SELECT iso FROM Server WHERE country = ?", {country}, 1);
    if (isos.empty()) {
        return std::nullopt;
    }
    return std::move(isos.front());
}

std::vector<std::string> DataBase::GetUrls() {
    return connection().select("SELECT * FROM URLS", {}, 1);
}

std::int32_t DataBase::GetNumberOfFav() {
    const auto count = connection().select("SELECT COUNT(*) from Server where fav = 1;", {}, 1);
    return count.empty() ? 0 : integerOf(count.front());
}

// sid is the primary key, so the count is 0 or 1 and serves as a flag.
std::int32_t DataBase::GetFavStatus(const std::string& sid) {
    const auto count =
        connection().select("SELECT COUNT(*) FROM Server WHERE fav = 1 AND sid = ?", {sid}, 1);
    return count.empty() ? 0 : integerOf(count.front());
}

std::vector<std::string> DataBase::GetPingAndTimeofServer(const std::string& sid) {
    // The two columns arrive one after the other, so the selected order, time then ping, is the
    // order of the result.
    const auto values =
        connection().select("SELECT time, ping FROM Server WHERE sid = ?", {sid}, 2);
    if (values.empty()) {
        return {"0", "0"};
    }
    return values;
}
