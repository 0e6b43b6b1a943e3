#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value bound to a statement parameter: NULL, text or a 64-bit integer.
using SQLValue = std::variant<std::nullptr_t, std::string, std::int64_t>;

// One SQLite connection. Statements that carry values always bind them as
// parameters; prepared statements are kept for reuse until the connection closes.
class SQLiteConnection {
public:
    SQLiteConnection() = default;
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;
    ~SQLiteConnection();

    // Creates the file when missing; false (and closed again) when it cannot be opened.
    bool open(const std::string& path);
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

    // SQLite's message for the last failure on this connection.
    std::string errorMessage() const;

private:
    sqlite3_stmt* prepared(const std::string& sql, const std::vector<SQLValue>& values);
    void release(sqlite3_stmt* statement);

    sqlite3* db_ = nullptr;
    std::string lastError_;
    std::map<std::string, sqlite3_stmt*> statements_;
};
