#pragma once

#include <string>
#include <vector>

#include "App/Data/QTServerElement.h"
#include "App/Data/ServerRow.h"

struct sqlite3;

// The floor the store is measured against: the same schema and statements on
// one raw connection, each batch one prepared statement in one transaction.
class RawStore {
public:
    explicit RawStore(const std::string& path);
    ~RawStore();

    void refresh(const std::vector<QTServerElement>& elements);
    // Rows of a statement with at most one text parameter, read like the store's.
    std::vector<ServerRow> rows(const char* sql, const std::string* parameter = nullptr);

private:
    sqlite3* db_ = nullptr;
};
