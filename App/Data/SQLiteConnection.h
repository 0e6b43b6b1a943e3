#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value bound to a statement parameter: NULL, text or a 64-bit integer.
using SQLValue = std::variant<std::nullptr_t, std::string, std::int64_t>;

// One SQLite connection, used by one thread at a time. Statements that carry
// values always bind them as parameters; prepared statements are kept for
// reuse until the connection closes.
class SQLiteConnection {
public:
    // The result row being read.
    class Row {
    public:
        explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
        // The column's text, NULL as "(null)"; valid until the next column or row is read.
        std::string_view text(int column) const;

    private:
        sqlite3_stmt* statement_;
    };

    SQLiteConnection() = default;
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;
    ~SQLiteConnection();

    // Creates the file when missing; false (and closed again) when it cannot be
    // opened. A statement that finds the file locked by another connection (of
    // this process or another) retries for up to `lockWait` before it fails.
    bool open(const std::string& path, std::chrono::milliseconds lockWait);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Statements without values.
    bool execute(const std::string& sql);
    // One statement with bound values; true when it ran to completion.
    bool run(const std::string& sql, const std::vector<SQLValue>& values);
    // The first `columns` columns of each row as text, NULL as "(null)", row
    // after row in one list. Reading stops at the first step that gives no row;
    // a statement that cannot be prepared gives nothing.
    std::vector<std::string> select(const std::string& sql, const std::vector<SQLValue>& values,
                                    int columns);
    // `visit` for each row, with the same rules as select.
    void forEachRow(const std::string& sql, const std::vector<SQLValue>& values,
                    const std::function<void(const Row&)>& visit);

    // Nothing when a quick integrity check finds the file sound, otherwise
    // what it found (or why it could not run).
    std::optional<std::string> damage();

    // SQLite's message for the last failure on this connection.
    std::string errorMessage() const;

private:
    sqlite3_stmt* prepared(const std::string& sql, const std::vector<SQLValue>& values);
    void release(sqlite3_stmt* statement);

    static int waitForLock(void* connection, int attempt);

    sqlite3* db_ = nullptr;
    std::chrono::milliseconds lockWait_{};
    std::chrono::steady_clock::time_point waitStarted_;
    std::string lastError_;
    std::map<std::string, sqlite3_stmt*> statements_;
};
