/*
 * Opens the SQLite store, creates its tables and carries out the writes on it. A public write gets
 * its handle from connection(), which reopens a closed store, runs one statement and on failure
 * goes through fail(), which closes the handle and throws. Server rows, given singly or as a list,
 * all pass through storeServer() as twenty values in the order of the insert's placeholders. The
 * tables must exist before anything is written, so createTableNamed() has to run first on a new
 * store.
 */
#include "App/Data/DataBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "Platform/Log/Log.h"

namespace {

// The column order is part of the contract: the SELECT * reads take columns by position, with time
// at index 21 and free at 22. IF NOT EXISTS leaves an existing table as it is, so a column added
// here does not reach stores that already have the table.
const char* const kCreateTables =
    "CREATE TABLE IF NOT EXISTS 'Server' ('sid' integer PRIMARY KEY,'country' TEXT, 'dns' TEXT, "
    "'port' integer, 'psk' TEXT, 'pptp' integer, 'l2tp' integer, 'tcp' integer,'udp' integer, "
    "'openconnect' integer, 'ikev2' integer, 'sstp' integer, 'p2p' integer, 'videostreaming' "
    "integer, 'security' integer, 'voip' integer, 'enable' integer, 'maintmode' integer, 'iso' "
    "TEXT , 'fav' integer , 'ping' DOUBLE , 'time' integer, 'free' integer); "
    "CREATE TABLE IF NOT EXISTS 'URLS' ('url' TEXT PRIMARY KEY UNIQUE);";

// A refresh writes the service's columns again; fav, ping and time are the user's.
const char* const kInsertServer =
    "INSERT INTO Server (sid, country, dns, port, psk, pptp, l2tp, tcp, udp, openconnect, ikev2, "
    "sstp, p2p, videostreaming, security, voip, enable, maintmode, iso, ping, time, free) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
    "?19, 0, 0, ?20) "
    "ON CONFLICT(sid) DO UPDATE SET country = excluded.country, dns = excluded.dns, "
    "port = excluded.port, psk = excluded.psk, pptp = excluded.pptp, l2tp = excluded.l2tp, "
    "tcp = excluded.tcp, udp = excluded.udp, openconnect = excluded.openconnect, "
    "ikev2 = excluded.ikev2, sstp = excluded.sstp, p2p = excluded.p2p, "
    "videostreaming = excluded.videostreaming, security = excluded.security, "
    "voip = excluded.voip, enable = excluded.enable, maintmode = excluded.maintmode, "
    "iso = excluded.iso, free = excluded.free";

const char* const kUpdateError = "Error Inserting/Updating Table";

// Keeps an absent field apart from an empty text, which is bound as text.
SQLValue value(const std::optional<std::string>& text) {
    return text ? SQLValue(*text) : SQLValue(nullptr);
}

} // namespace

DataBase::DataBase() : path_(filePath()) {
    // SQLite creates the file but not its folder, which a fresh account may lack.
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).path());
    // A failure throws out of the constructor, so no object exists with a store that never opened.
    openDB();
}

// Does not create the folder of `path`; it has to exist already, or opening fails.
DataBase::DataBase(std::string path, std::chrono::milliseconds lockWait)
    : path_(std::move(path)), lockWait_(lockWait) {
    openDB();
}

std::string DataBase::filePath() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty string when it cannot determine the location; without the fallback the
    // file name would be resolved against the working directory.
    if (documents.isEmpty()) {
        documents = QDir::homePath() + "/Documents";
    }
    Log::notice("DB Path %s", documents.toUtf8().constData());
    return QDir(documents).filePath("Servers.db").toStdString();
}

// Runs again at each reopening, so the file mode, the damage check and the journal mode are
// applied every time and not just at construction.
void DataBase::openDB() {
    // Rows carry the servers' pre-shared keys: owner only, and SQLite gives its
    // journal files the same mode as the store.
    const int file = ::open(path_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    // The mode given to open() counts only when the file is created, so fchmod() also narrows a
    // file that already exists. A failure is not reported here; the SQLite open below decides
    // whether the store is usable.
    if (file >= 0) {
        ::fchmod(file, 0600);
        ::close(file);
    }
    if (!db_.open(path_, lockWait_)) {
        throw StoreError("Database failed to open");
    }
    // A damaged file would otherwise be read and written as it is.
    if (const auto damage = db_.damage()) {
        // Closed before throwing, so that the next connection() sees no open handle and checks the
        // file again instead of using it.
        db_.close();
        throw StoreError("Database is damaged: " + *damage);
    }
    // Every write commits by itself; write-ahead logging makes such commits
    // cheaper and lets the screens' connections read while one writes. The mode
    // stays with the file, so a failure here (another connection busy) is harmless.
    db_.execute("PRAGMA journal_mode=WAL");
}

// Every operation must take its handle here and not use db_ directly, because an earlier failure
// may have closed it. It can throw StoreError itself when reopening fails.
SQLiteConnection& DataBase::connection() {
    if (!db_.isOpen()) {
        openDB();
    }
    return db_;
}

// Closing makes the next operation start on a fresh connection. The callers build `reason` before
// the call, while the connection can still give its error message.
void DataBase::fail(const std::string& reason) {
    db_.close();
    throw StoreError(reason);
}

// For statements that need no transaction of their own. An UPDATE or DELETE that matches no row
// counts as success, so an unknown sid changes nothing and throws nothing.
void DataBase::write(const std::string& sql, const std::vector<SQLValue>& values,
                     const std::string& reason) {
    if (!connection().run(sql, values)) {
        fail(reason);
    }
}

void DataBase::createTableNamed() {
    if (!connection().execute(kCreateTables)) {
        fail("Table failed to create");
    }
}

void DataBase::insertServer(
    const std::optional<std::string>& sid, const std::optional<std::string>& country,
    const std::optional<std::string>& dns, const std::optional<std::string>& port,
    const std::optional<std::string>& psk, const std::optional<std::string>& pptp,
    const std::optional<std::string>& l2tp, const std::optional<std::string>& tcp,
    const std::optional<std::string>& udp, const std::optional<std::string>& openconnect,
    const std::optional<std::string>& ikev2, const std::optional<std::string>& sstp,
    const std::optional<std::string>& p2p, const std::optional<std::string>& videostreaming,
    const std::optional<std::string>& security, const std::optional<std::string>& voip,
    const std::optional<std::string>& enable, const std::optional<std::string>& maintmode,
    const std::optional<std::string>& iso, const std::optional<std::string>& free) {
    SQLiteConnection& db = connection();
    // The order must match ?1 to ?20 in kInsertServer; a swapped pair would still run and put
    // values in the wrong columns.
    if (!storeServer(db, {sid,      country, dns,         port,      psk,  pptp, l2tp,
                          tcp,      udp,     openconnect, ikev2,     sstp, p2p,  videostreaming,
                          security, voip,    enable,      maintmode, iso,  free})) {
        fail("Error Inserting Table : " + db.errorMessage());
    }
}

void DataBase::insertServer(const QTServerElement& element) {
    SQLiteConnection& db = connection();
    if (!storeServer(db, fieldsOf(element))) {
        fail("Error Inserting Table : " + db.errorMessage());
    }
}

// One commit for the whole list. A failed insert undoes only itself, so the
// servers before it are committed as they would be one by one.
void DataBase::insertServers(const std::vector<QTServerElement>& elements) {
    SQLiteConnection& db = connection();
    // Without the transaction each insert would be its own commit.
    if (!db.run("BEGIN", {})) {
        fail("Error Inserting Table : " + db.errorMessage());
    }
    for (const QTServerElement& element : elements) {
        if (!storeServer(db, fieldsOf(element))) {
            // Copied before the COMMIT, which is a statement of its own and would replace the
            // connection's error text.
            const std::string error = db.errorMessage();
            // Keeps the servers already stored; fail() closes the connection, and SQLite rolls
            // back a transaction still open then. If the third of five fails, the first two are
            // kept and the last two are not tried.
            db.run("COMMIT", {});
            fail("Error Inserting Table : " + error);
        }
    }
    // When the commit itself fails, the closing in fail() drops the open transaction.
    if (!db.run("COMMIT", {})) {
        fail("Error Inserting Table : " + db.errorMessage());
    }
}

// Index n feeds placeholder n+1: sid at 0 is ?1, free at 19 is ?20. fav, ping and time are missing
// because the service does not supply them.
DataBase::ServerFields DataBase::fieldsOf(const QTServerElement& e) {
    return {e.sid(),    e.country(),        e.dns(),      e.port(),
            e.psk(),    e.pptp(),           e.l2Tp(),     e.tcp(),
            e.udp(),    e.openconnect(),    e.ikev2(),    e.sstp(),
            e.p2P(),    e.videostreaming(), e.security(), e.voip(),
            e.enable(), e.maintmode(),      e.iso(),      e.free()};
}

bool DataBase::storeServer(SQLiteConnection& db, const ServerFields& fields) {
    // Skips just an absent sid. An empty or non-numeric text goes on to SQLite, which refuses it
    // for an integer primary key, and the insert fails.
    if (!fields[0]) {
        // Stored without a key it would become a new row at every refresh.
        Log::notice("Skipping a server without sid: %s", fields[1].value_or("(null)").c_str());
        // Reported as success, so that one server without a key does not end a whole list.
        return true;
    }
    // The values are bound as text; the integer columns' affinity turns a port of "443" into the
    // number 443.
    std::vector<SQLValue> values;
    values.reserve(fields.size());
    for (const std::optional<std::string>& field : fields) {
        values.push_back(value(field));
    }
    return db.run(kInsertServer, values);
}

void DataBase::InsertPing(const std::string& sid, const std::string& ping) {
    write("UPDATE Server SET ping = ? WHERE sid = ?", {ping, sid}, kUpdateError);
}

void DataBase::InsertTime(const std::string& sid, std::int64_t time) {
    write("UPDATE Server SET time = ? WHERE sid = ?", {time, sid}, kUpdateError);
}

// The mark is tested before the limit, so a favourite can be removed when five are set. With five
// marked, toggling one of them leaves four and makes room for another.
void DataBase::SetFav(const std::string& sid) {
    if (GetFavStatus(sid) == 1) {
        write("UPDATE Server SET fav = 0 WHERE sid = ?", {sid}, kUpdateError);
        return;
    }
    if (GetNumberOfFav() >= 5) {
        // Calling an empty std::function throws, so without an alert the refusal is silent.
        if (favouriteLimitAlert_) {
            favouriteLimitAlert_("You cannot favourite  more than five");
        }
        // A refusal is not a failed write: nothing is thrown and the connection stays open.
        return;
    }
    // A new row has NULL in fav, since the insert leaves it out; this sets it as well as an
    // earlier 0.
    write("UPDATE Server SET fav = 1 WHERE sid = ?", {sid}, kUpdateError);
}

// url is the primary key and the insert has no conflict clause, so a URL already stored fails,
// closes the connection and throws.
void DataBase::InsertURL(const std::string& url) {
    write("INSERT INTO URLS (url) VALUES (?)", {url}, "Error Inserting URL");
}

void DataBase::DeleteURL(const std::string& url) {
    write("DELETE FROM URLS WHERE url = ?", {url}, "Error Delete Table");
}
