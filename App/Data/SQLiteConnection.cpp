/*
 * Wraps a SQLite handle with a cache of prepared statements keyed by their SQL text. Calls with
 * values go through prepared, step the statement and hand it back with release, which leaves it
 * ready for the next use. Failures are copied into lastError_ at once, because later SQLite calls
 * can replace the handle's message. Open must succeed before statements are run.
 */
#include "App/Data/SQLiteConnection.h"

#include "Platform/Log/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace {

bool bind(sqlite3_stmt* statement, int index, const SQLValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's values may go away
        // before the statement is stepped.
        return sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return sqlite3_bind_int64(statement, index, *number) == SQLITE_OK;
    }
    return sqlite3_bind_null(statement, index) == SQLITE_OK;
}

} // namespace

std::string_view SQLiteConnection::Row::text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) {
        return "(null)";
    }
    // The text call comes first because it may convert the value; the byte count then matches the
    // converted text and keeps embedded zero bytes.
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

SQLiteConnection::~SQLiteConnection() {
    close();
}

bool SQLiteConnection::open(const std::string& path, std::chrono::milliseconds lockWait) {
    close();
    // One thread at a time: no lock around every column read.
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed to
        // free it.
        close();
        return false;
    }
    lockWait_ = lockWait;
    // SQLite keeps this pointer, so the object must stay at its address while open; the deleted
    // copy operations ensure that.
    sqlite3_busy_handler(db_, &SQLiteConnection::waitForLock, this);
    return true;
}

// SQLite's busy handler: true (1) to try the statement again.
int SQLiteConnection::waitForLock(void* connection, int attempt) {
    auto& self = *static_cast<SQLiteConnection*>(connection);
    const auto now = std::chrono::steady_clock::now();
    // Attempt 0 marks a new wait. With a 25 ms limit the sleeps are about 10, 10 and 5 ms, then
    // nothing is left and 0 makes the blocked statement fail as busy.
    if (attempt == 0) {
        self.waitStarted_ = now;
        Log::notice("Server store busy, waiting up to %lld ms",
                    static_cast<long long>(self.lockWait_.count()));
    }
    const auto left = self.lockWait_ - (now - self.waitStarted_);
    if (left <= std::chrono::steady_clock::duration::zero()) {
        return 0;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    return 1;
}

std::optional<std::string> SQLiteConnection::damage() {
    sqlite3_stmt* statement = nullptr;
    // Prepared outside the cache and finalized on each path. The argument 1 stops the check at the
    // first problem, and a sound file gives the single row "ok".
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &statement, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        return error;
    }
    std::optional<std::string> found;
    if (sqlite3_step(statement) != SQLITE_ROW) {
        found = sqlite3_errmsg(db_);
    } else if (const std::string verdict(Row(statement).text(0)); verdict != "ok") {
        found = verdict;
    }
    sqlite3_finalize(statement);
    return found;
}

void SQLiteConnection::close() {
    // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
    // ones. With nothing open, both steps do nothing.
    for (const auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SQLiteConnection::execute(const std::string& sql) {
    // Accepts several statements separated by semicolons and stops at the first failure; earlier
    // ones keep their effect unless a transaction is rolled back.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool SQLiteConnection::run(const std::string& sql, const std::vector<SQLValue>& values) {
    sqlite3_stmt* statement = prepared(sql, values);
    if (!statement) {
        return false;
    }
    // A statement that yields a row is not done, so run suits writes and not queries.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) {
        lastError_ = sqlite3_errmsg(db_);
    }
    release(statement);
    return done;
}

std::vector<std::string>
SQLiteConnection::select(const std::string& sql, const std::vector<SQLValue>& values, int columns) {
    std::vector<std::string> texts;
    forEachRow(sql, values, [&](const Row& row) {
        for (int column = 0; column < columns; ++column) {
            // Two rows of three columns give six texts, with row 1, column 2 at index 1 * 3 + 2 =
            // 5, counting from 0.
            texts.emplace_back(row.text(column));
        }
    });
    return texts;
}

void SQLiteConnection::forEachRow(const std::string& sql, const std::vector<SQLValue>& values,
                                  const std::function<void(const Row&)>& visit) {
    sqlite3_stmt* statement = prepared(sql, values);
    if (!statement) {
        return;
    }
    const Row row(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The visitor must not run the same SQL on this connection, since both would step the one
        // cached statement.
        visit(row);
    }
    release(statement);
}

std::string SQLiteConnection::errorMessage() const {
    return lastError_;
}

sqlite3_stmt* SQLiteConnection::prepared(const std::string& sql,
                                         const std::vector<SQLValue>& values) {
    // A reference into the map, so preparing fills the cache entry directly; a failed entry is
    // erased again.
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement && sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                         &statement, nullptr) != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        statements_.erase(sql);
        return nullptr;
    }
    for (std::size_t index = 0; index < values.size(); ++index) {
        // SQLite numbers parameters from 1, so values[0] goes to parameter 1. Parameters without a
        // value stay NULL.
        if (!bind(statement, static_cast<int>(index) + 1, values[index])) {
            lastError_ = sqlite3_errmsg(db_);
            release(statement);
            return nullptr;
        }
    }
    return statement;
}

void SQLiteConnection::release(sqlite3_stmt* statement) {
    // Reset ends the run but keeps bound values, so they are cleared separately and cannot leak
    // into the next use.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}
