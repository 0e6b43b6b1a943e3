/*
 * Writes and reads the Server table through the SQLite C API on one connection that the object
 * owns from constructor to destructor. The constructor opens the file and creates the table if it
 * is absent, so the other methods can rely on it. refresh() turns each element into twenty
 * optional texts and runs them through one upsert inside a transaction, while rows() runs a query
 * and copies the result out as text. Failures that check() sees become exceptions carrying
 * SQLite's message.
 */
#include "bench/store/RawStore.h"

#include <optional>
#include <stdexcept>

#include <sqlite3.h>

namespace {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS 'Server' ('sid' integer PRIMARY KEY,'country' TEXT, 'dns' TEXT, "
    "'port' integer, 'psk' TEXT, 'pptp' integer, 'l2tp' integer, 'tcp' integer,'udp' integer, "
    "'openconnect' integer, 'ikev2' integer, 'sstp' integer, 'p2p' integer, 'videostreaming' "
    "integer, 'security' integer, 'voip' integer, 'enable' integer, 'maintmode' integer, 'iso' "
    "TEXT , 'fav' integer , 'ping' DOUBLE , 'time' integer, 'free' integer);";

// fav, ping and time are missing from the update list, so a refresh of a known sid keeps them. A
// new row starts with ping and time 0 and fav NULL.
const char* const kUpsert =
    "INSERT INTO Server (sid, country, dns, port, psk, pptp, l2tp, tcp, udp, openconnect, ikev2, "
    "sstp, p2p, videostreaming, security, voip, enable, maintmode, iso, ping, time, free) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
    "?19, 0, 0, ?20) ON CONFLICT(sid) DO UPDATE SET country = excluded.country, "
    "dns = excluded.dns, port = excluded.port, psk = excluded.psk, pptp = excluded.pptp, "
    "l2tp = excluded.l2tp, tcp = excluded.tcp, udp = excluded.udp, "
    "openconnect = excluded.openconnect, ikev2 = excluded.ikev2, sstp = excluded.sstp, "
    "p2p = excluded.p2p, videostreaming = excluded.videostreaming, "
    "security = excluded.security, voip = excluded.voip, enable = excluded.enable, "
    "maintmode = excluded.maintmode, iso = excluded.iso, free = excluded.free";

void check(int result, sqlite3* db) {
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// An absent value binds NULL explicitly, since sqlite3_reset() keeps old bindings and the previous
// server's value would otherwise be stored again.
void bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
    if (text) {
        sqlite3_bind_text(statement, index, text->c_str(), static_cast<int>(text->size()),
                          SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

} // namespace

RawStore::RawStore(const std::string& path) {
    check(sqlite3_open(path.c_str(), &db_), db_);
    check(sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr), db_);
}

RawStore::~RawStore() {
    sqlite3_close(db_);
}

void RawStore::refresh(const std::vector<QTServerElement>& elements) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), db_);
    check(sqlite3_prepare_v2(db_, kUpsert, -1, &statement, nullptr), db_);
    for (const QTServerElement& e : elements) {
        // The order must follow the parameters of kUpsert: sid at index 0 goes to ?1, free at
        // index 19 to ?20.
        const std::optional<std::string> values[] = {
            e.sid(),    e.country(),        e.dns(),      e.port(),
            e.psk(),    e.pptp(),           e.l2Tp(),     e.tcp(),
            e.udp(),    e.openconnect(),    e.ikev2(),    e.sstp(),
            e.p2P(),    e.videostreaming(), e.security(), e.voip(),
            e.enable(), e.maintmode(),      e.iso(),      e.free()};
        for (int index = 0; index < 20; ++index) {
            bindText(statement, index + 1, values[index]);
        }
        check(sqlite3_step(statement), db_);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
}

std::vector<ServerRow> RawStore::rows(const char* sql, const std::string* parameter) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), db_);
    if (parameter) {
        sqlite3_bind_text(statement, 1, parameter->c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<ServerRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ServerRow& row = rows.emplace_back();
        // For SELECT * these are the columns sid to time; free, the 23rd, is not read. A NULL,
        // such as the fav of a server never marked, becomes the text "(null)".
        for (int column = 0; column < 22; ++column) {
            const auto* text = sqlite3_column_text(statement, column);
            row.append(text ? reinterpret_cast<const char*>(text) : "(null)");
        }
    }
    sqlite3_finalize(statement);
    return rows;
}
