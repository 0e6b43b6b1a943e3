#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "App/Data/DataBase.h"

struct sqlite3;

// A store file in a fresh temporary folder.
class StoreTest : public ::testing::Test {
protected:
    std::string path() const { return dir_.filePath("Servers.db").toStdString(); }

    // A server-list element with the given keys.
    static QTServerElement element(const nlohmann::json& values) {
        return QTServerElement::fromJSONDictionary(values);
    }
    // One column of each row, in order.
    static std::vector<std::string> column(const std::vector<ServerRow>& rows,
                                           const std::string& name);

    QTemporaryDir dir_;
};

// Another connection to the same file holding the write lock, as a second
// store object in the middle of a write would.
class WriteLock {
public:
    explicit WriteLock(const std::string& path);
    ~WriteLock();

private:
    sqlite3* db_ = nullptr;
};

// Another process with a write transaction open on the store (it adds the
// server "Held", sid 77, inside it), committed when the test releases it.
class OtherProcessWrite {
public:
    // Returns once the transaction holds the file's write lock.
    explicit OtherProcessWrite(const std::string& path);
    ~OtherProcessWrite();
    OtherProcessWrite(const OtherProcessWrite&) = delete;
    OtherProcessWrite& operator=(const OtherProcessWrite&) = delete;

    // Commits; true when the other process committed and ended well.
    bool commit();

private:
    pid_t pid_ = -1;
    int release_ = -1;
};
