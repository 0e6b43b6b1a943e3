/*
 * Drives the SQLite server store through its public calls and checks what later reads return. Most
 * tests open a DataBase on path() and call createTableNamed() before the first write. Rows come
 * back as maps from column name to text, so numbers are compared as strings. Lock tests hold a
 * write transaction open elsewhere while the store writes, and failure tests match the text
 * carried by StoreError. The damage test works on the raw bytes of the file instead.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include <QDir>

#include "tests/support/files/TestHome.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/store/StoreFixture.h"

namespace {

using Store = StoreTest;
using namespace std::chrono_literals;

// These stores give up on a lock at once, so a held lock fails the write.
constexpr std::chrono::milliseconds kNoLockWait{0};

// Binary mode keeps the bytes exact. A file that cannot be opened yields an empty string, not an
// error, so callers check the size where it matters.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncation leaves no tail of a longer earlier file. The temporary stream closes at the end of
// the statement, so the bytes are written out before the next open.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Store, FirstRunReadsNothingUntilTheTablesExist) {
    // Opening creates the file but no tables. createTableNamed() is left out on purpose: every
    // read below must give an empty answer instead of throwing.
    DataBase db(path());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path())));
    EXPECT_TRUE(db.getAllServers().empty());
    EXPECT_TRUE(db.getAllFreeServers().empty());
    EXPECT_TRUE(db.getHistoryServers().empty());
    EXPECT_TRUE(db.getPingedServers().empty());
    EXPECT_TRUE(db.getSearchServersWithSearch("a").empty());
    EXPECT_TRUE(db.getFavServers().empty());
    EXPECT_FALSE(db.getSelectedServers("1"));
    EXPECT_FALSE(db.getSelectedServersFlag("Germany"));
    EXPECT_TRUE(db.GetUrls().empty());
    EXPECT_EQ(db.GetNumberOfFav(), 0);
    EXPECT_EQ(db.GetFavStatus("1"), 0);
    EXPECT_EQ(db.GetPingAndTimeofServer("1"), (std::vector<std::string>{"0", "0"}));
}

TEST_F(Store, StoreFilesAreOwnerOnly) {
    // The file exists beforehand with read access for others (0604), so the test shows that
    // opening tightens an existing file, not just one it creates itself.
    QFile old(QString::fromStdString(path()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    old.close();
    DataBase db(path());
    db.createTableNamed();
    db.insertServer(element({{"sid", "1"}, {"psk", "shared secret"}}));
    // SQLite's write-ahead log can hold the inserted psk as well, so it needs the same mode. It is
    // checked while db is still open, because closing the last connection normally removes it.
    for (const std::string& file : {path(), path() + "-wal"}) {
        SCOPED_TRACE(file);
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

TEST_F(Store, CreatingTheTablesAgainKeepsTheRows) {
    DataBase db(path());
    db.createTableNamed();
    db.insertServer(element({{"sid", "1"}, {"country", "Germany"}}));
    db.InsertURL("https://a.example/");
    // Runs on filled tables: dropping or recreating them here would lose the server and the URL.
    db.createTableNamed();
    EXPECT_EQ(db.getAllServers().size(), 1u);
    EXPECT_EQ(db.GetUrls().size(), 1u);
}

TEST_F(Store, RowsReadAsText) {
    DataBase db(path());
    db.createTableNamed();
    // The values mix JSON numbers, booleans and text, and the quote in two of them would break a
    // statement built by plain concatenation.
    db.insertServer(element({{"sid", 7},
                             {"country", "Côte d'Ivoire"},
                             {"dns", "ci.example"},
                             {"port", 1194},
                             {"psk", "it's"},
                             {"l2tp", "1"},
                             {"p2p", true},
                             {"free", "1"}}));
    const auto rows = db.getAllServers();
    ASSERT_EQ(rows.size(), 1u);
    const ServerRow& row = rows.front();
    // The free flag is stored but is not among the 22 columns returned; getAllFreeServers() is
    // where it takes effect.
    EXPECT_EQ(row.size(), 22u);
    EXPECT_EQ(row.count("free"), 0u);
    EXPECT_EQ(row.at("sid"), "7");
    EXPECT_EQ(row.at("country"), "Côte d'Ivoire");
    EXPECT_EQ(row.at("port"), "1194");
    EXPECT_EQ(row.at("psk"), "it's");
    EXPECT_EQ(row.at("l2tp"), "1");
    EXPECT_EQ(row.at("p2p"), "1");
    // A column that was never given a value reads as the text "(null)", not as an empty string.
    // Ping and time start at zero instead, ping as a real number and time as an integer.
    EXPECT_EQ(row.at("iso"), "(null)");
    EXPECT_EQ(row.at("fav"), "(null)");
    EXPECT_EQ(row.at("ping"), "0.0");
    EXPECT_EQ(row.at("time"), "0");

    db.InsertPing("7", "123");
    EXPECT_EQ(db.getAllServers().front().at("ping"), "123.0");
    // Time comes first and ping second, the reverse of the order in the method's name.
    EXPECT_EQ(db.GetPingAndTimeofServer("7"), (std::vector<std::string>{"0", "123.0"}));

    // The leading space still finds sid 7, so the argument need not equal the stored value as
    // text. The single row has 21 columns and lacks time, unlike the rows of the full list.
    const auto selected = db.getSelectedServers(" 7");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->size(), 21u);
    EXPECT_EQ(selected->count("time"), 0u);
    EXPECT_EQ(selected->at("dns"), "ci.example");
    EXPECT_FALSE(db.getSelectedServers("8"));
}

TEST_F(Store, RefreshUpdatesServiceValuesAndKeepsTheUsersOwn) {
    DataBase db(path());
    db.createTableNamed();
    db.insertServer(element({{"sid", "5"}, {"country", "Spain"}, {"dns", "old"}, {"free", "1"}}));
    db.SetFav("5");
    db.InsertPing("5", "40");
    db.InsertTime("5", 1700000000);

    // The same sid again must update the row in place. Replacing the whole row would reset fav,
    // ping and time, which the three calls above set and which a refresh does not carry. The free
    // flag does follow the refresh: going from "1" to 0 empties the free list.
    db.insertServer(element({{"sid", "5"}, {"country", "Portugal"}, {"dns", "new"}, {"free", 0}}));
    const auto rows = db.getAllServers();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().at("country"), "Portugal");
    EXPECT_EQ(rows.front().at("dns"), "new");
    EXPECT_EQ(rows.front().at("fav"), "1");
    EXPECT_EQ(rows.front().at("ping"), "40.0");
    EXPECT_EQ(rows.front().at("time"), "1700000000");
    EXPECT_TRUE(db.getAllFreeServers().empty());
}

TEST_F(Store, ServerWithoutSidIsSkippedWithALogLine) {
    CapturedLog log;
    DataBase db(path());
    db.createTableNamed();
    db.insertServer(element({{"sid", "1"}, {"country", "Italy"}}));
    for (int refresh = 0; refresh < 2; ++refresh) {
        // A null sid counts as no sid. The row is dropped without an exception, and each attempt
        // logs one line, so two rounds give two lines.
        db.insertServer(element({{"country", "Nowhere"}, {"sid", nullptr}}));
    }
    const auto lines = log.lines();
    EXPECT_EQ(column(db.getAllServers(), "sid"), std::vector<std::string>{"1"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines.front().find("without sid"), std::string::npos);
    EXPECT_NE(lines.front().find("Nowhere"), std::string::npos);
}

TEST_F(Store, StoresOnOneFileSeeEachOthersWrites) {
    DataBase list(path());
    // Opened before the tables exist, so this connection must also pick up the schema that the
    // other one creates later.
    DataBase home(path());
    list.createTableNamed();
    list.insertServer(element({{"sid", "1"}, {"country", "Italy"}}));
    EXPECT_EQ(home.getAllServers().front().at("ping"), "0.0");
    list.InsertPing("1", "25");
    home.InsertTime("1", 99);
    EXPECT_EQ(home.getAllServers().front().at("ping"), "25.0");
    EXPECT_EQ(list.getAllServers().front().at("time"), "99");
}

TEST_F(Store, FailedWritesCloseTheConnectionAndNameTheWrite) {
    DataBase db(path(), kNoLockWait);
    db.createTableNamed();
    db.insertServer(element({{"sid", "1"}, {"country", "Italy"}}));
    db.InsertURL("https://kept.example/");

    struct WriteCase {
        const char* reason;
        std::function<void()> write;
    };
    // The reason is compared as a whole. In this table only the server insert adds SQLite's own
    // message to it.
    const WriteCase cases[] = {
        {"Error Inserting/Updating Table",
         [&] {
             db.InsertPing("1", "20");
         }},
        {"Error Inserting/Updating Table",
         [&] {
             db.InsertTime("1", 20);
         }},
        {"Error Inserting/Updating Table",
         [&] {
             db.SetFav("1");
         }},
        {"Error Inserting URL",
         [&] {
             db.InsertURL("https://new.example/");
         }},
        {"Error Delete Table",
         [&] {
             db.DeleteURL("https://kept.example/");
         }},
        {"Error Inserting Table : database is locked",
         [&] {
             db.insertServer(element({{"sid", "2"}}));
         }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.reason);
        {
            // The inner block ends the lock before the reads below, and each case takes a fresh
            // one.
            WriteLock lock(path());
            try {
                c.write();
                ADD_FAILURE() << "no error";
            } catch (const StoreError& error) {
                EXPECT_STREQ(error.what(), c.reason);
            }
        }
        // The same db object must be usable again after each failure. Since no case may store
        // anything, the expected row and URL stay the same in every round.
        const auto rows = db.getAllServers();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().at("ping"), "0.0");
        EXPECT_EQ(rows.front().at("time"), "0");
        EXPECT_EQ(rows.front().at("fav"), "(null)");
        EXPECT_EQ(db.GetUrls(), std::vector<std::string>{"https://kept.example/"});
    }
}

TEST_F(Store, CreateAndInsertFailures) {
    DataBase db(path(), kNoLockWait);
    {
        WriteLock lock(path());
        // Creating tables needs the write lock too. The failed attempt must not spoil the object,
        // as the next call repeats it without the lock.
        EXPECT_THROW(db.createTableNamed(), StoreError);
    }
    db.createTableNamed();
    try {
        // SQLite reports a datatype mismatch when text that is no integer goes into an integer
        // key; a sid such as "1" converts and is accepted.
        db.insertServer(element({{"sid", "abc"}}));
        ADD_FAILURE() << "no error";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "Error Inserting Table : datatype mismatch");
    }
    EXPECT_TRUE(db.getAllServers().empty());

    try {
        // SQLite can create a missing file but not a missing folder, so the constructor itself
        // throws.
        DataBase missing(dir_.filePath("no-such-folder/Servers.db").toStdString());
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "Database failed to open");
    }
}

TEST_F(Store, ARefreshThatFailsKeepsTheServersStoredBeforeTheFailure) {
    DataBase db(path(), kNoLockWait);
    db.createTableNamed();
    // The entries are taken in order: sid 1 is stored, the one without sid is skipped, sid 2 is
    // stored, "abc" throws, and sid 4 is never reached. That leaves 1 and 2.
    const std::vector<QTServerElement> list = {
        element({{"sid", "1"}, {"country", "Italy"}}), element({{"country", "Nowhere"}}),
        element({{"sid", "2"}, {"country", "Spain"}}), element({{"sid", "abc"}}),
        element({{"sid", "4"}, {"country", "Chad"}})};
    try {
        db.insertServers(list);
        ADD_FAILURE() << "no error";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "Error Inserting Table : datatype mismatch");
    }
    // Reading through a second connection proves that the rows were committed, not merely visible
    // inside a transaction still open on db.
    EXPECT_EQ(column(DataBase(path()).getAllServers(), "sid"),
              (std::vector<std::string>{"1", "2"}));

    {
        WriteLock lock(path());
        EXPECT_THROW(db.insertServers({element({{"sid", "5"}})}), StoreError);
    }
    // Sid 1 is already stored and is only updated, while sid 4 is new. Sid 5 from the locked
    // attempt must not appear.
    db.insertServers({list[0], list[4]});
    EXPECT_EQ(column(DataBase(path()).getAllServers(), "sid"),
              (std::vector<std::string>{"1", "2", "4"}));
}

// Another process (a second instance of the application) in the middle of a
// write: the refresh waits for it instead of failing, and both sets of rows stay.
TEST_F(Store, ARefreshWaitsForAWriteOfAnotherProcess) {
    DataBase db(path());
    db.createTableNamed();
    CapturedLog log;
    OtherProcessWrite other(path());
    // Written by the releaser thread and read only after join(), so it needs no atomic.
    bool committed = false;
    // Released only once the refresh is waiting for the lock.
    std::thread releaser([&] {
        // The bound keeps the test from hanging if the busy message never appears; the other write
        // is then committed anyway.
        const auto bound = std::chrono::steady_clock::now() + 30s;
        while (!log.mentions("Server store busy") && std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(1ms);
        }
        committed = other.commit();
    });
    EXPECT_NO_THROW(db.insertServers({element({{"sid", "1"}, {"country", "Italy"}}),
                                      element({{"sid", "2"}, {"country", "Spain"}})}));
    // Joined before the result is read and before the objects that the thread uses by reference go
    // away.
    releaser.join();
    EXPECT_TRUE(committed);
    EXPECT_EQ(column(db.getAllServers(), "country"),
              (std::vector<std::string>{"Italy", "Spain", "Held"}));
}

// A file SQLite cannot use as a sound store is refused at open, before any
// screen reads or writes it, and left as it is.
TEST_F(Store, ADamagedFileIsRefusedAtOpenAndLeftAsItIs) {
    {
        DataBase db(path());
        db.createTableNamed();
        std::vector<QTServerElement> servers;
        for (int sid = 1; sid <= 3000; ++sid) {
            servers.push_back(element({{"sid", std::to_string(sid)}, {"country", "Somewhere"}}));
        }
        db.insertServers(servers);
    }
    const std::string sound = readFile(path());
    ASSERT_GT(sound.size(), 65536u);
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string overwritten = sound;
    // Swaps 8192 bytes for as many others, so the length stays right and only the content is
    // wrong.
    overwritten.replace(sound.size() / 2, 8192, 8192, '\x5a');
    const Damage damages[] = {
        {"truncated", sound.substr(0, sound.size() / 2)},
        {"overwritten pages", overwritten},
        {"not a store", std::string(8192, 'x')},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        writeFile(path(), damage.bytes);
        try {
            DataBase db(path());
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix and leaves the detail after it open.
            EXPECT_EQ(std::string(error.what()).rfind("Database is damaged: ", 0), 0u)
                << error.what();
        }
        EXPECT_EQ(readFile(path()), damage.bytes);
    }
}

TEST_F(Store, DefaultFileIsInTheDocumentsFolder) {
    // The home and the log must be in place before the store opens, because the default path is
    // resolved and logged at that point.
    const TestHome home;
    CapturedLog log;
    DataBase db;
    const auto lines = log.lines();
    EXPECT_EQ(DataBase::filePath(), (home / "Documents/Servers.db").string());
    EXPECT_TRUE(std::filesystem::exists(home / "Documents/Servers.db"));
    EXPECT_EQ(lines, std::vector<std::string>{"DB Path " + home.path().string() + "/Documents"});
}

} // namespace
