/*
 * Provides the store tests with column extraction and two ways to hold SQLite's write lock: from a
 * second connection in this process, or from a forked process. The forked one reports over a pipe
 * once it holds the lock, then blocks until commit() sends it a byte over a second pipe. Its exit
 * status tells whether the commit succeeded.
 */
#include "tests/support/store/StoreFixture.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
}

WriteLock::~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

namespace {

// The other process's side: its own connection, nothing shared with the test.
[[noreturn]] void holdWriteThenCommit(const std::string& path, int ready, int release) {
    sqlite3* db = nullptr;
    const bool held = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, "INSERT INTO Server (sid, country) VALUES (77, 'Held')",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    // The byte is sent on failure too, so the waiting test learns of it instead of blocking.
    const char state = held ? 'h' : 'f';
    char go = 0;
    const bool released = write(ready, &state, 1) == 1 && read(release, &go, 1) == 1;
    const bool committed =
        held && released && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // _exit skips the exit handlers and static destructors inherited from the test program.
    _exit(committed ? 0 : 1);
}

} // namespace

OtherProcessWrite::OtherProcessWrite(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        holdWriteThenCommit(path, ready[1], release[0]);
    }
    // With this copy closed, a child that dies early ends the read below with 0 rather than
    // leaving it blocked.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char state = 0;
    EXPECT_EQ(read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'h') << "the other process could not take the write lock";
    close(ready[0]);
}

OtherProcessWrite::~OtherProcessWrite() {
    if (pid_ > 0) {
        commit();
    }
}

bool OtherProcessWrite::commit() {
    if (pid_ <= 0) {
        return false;
    }
    const char go = 'c';
    const bool sent = write(release_, &go, 1) == 1;
    close(release_);
    int status = 0;
    const bool ended = waitpid(pid_, &status, 0) == pid_;
    // Marks the child as reaped, so a second commit() returns false and the destructor does
    // nothing.
    pid_ = -1;
    return sent && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
