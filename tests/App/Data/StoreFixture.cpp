/*
 * Supports the store tests by picking one column out of rows and by holding SQLite's write lock
 * for the lifetime of an object.
 */
#include "tests/App/Data/StoreFixture.h"

#include <sqlite3.h>

std::vector<std::string> StoreTest::column(const std::vector<ServerRow>& rows,
                                           const std::string& name) {
    std::vector<std::string> values;
    for (const ServerRow& row : rows) {
        values.push_back(row.at(name));
    }
    return values;
}

WriteLock::WriteLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
}

WriteLock::~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}
