#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/Data/QTServerElement.h"
#include "App/Data/SQLiteConnection.h"
#include "App/Data/ServerRow.h"
#include "App/Data/StoreError.h"

// The local server store "Servers.db": the service's servers with the user's
// favourites, choice times and round-trip times (table Server), and the
// alternate URLs (table URLS). A write that fails closes the connection and
// throws StoreError; the next operation opens it again. Reads that cannot run
// give an empty list, nothing or 0.
class DataBase {
public:
    using Alert = std::function<void(const std::string& message)>;

    // How long a statement waits for a lock that another connection holds.
    static constexpr std::chrono::milliseconds kLockWait{5000};

    // The store in the user's Documents folder.
    DataBase();
    // The store at `path`.
    explicit DataBase(std::string path, std::chrono::milliseconds lockWait = kLockWait);

    // "Servers.db" in the user's Documents folder; logs that folder.
    static std::string filePath();
    // The file this object opens.
    const std::string& path() const { return path_; }
    // Throws StoreError when the file cannot be opened or is damaged.
    void openDB();

    // Shown when a sixth favourite is refused; the store itself shows nothing.
    void setFavouriteLimitAlert(Alert alert) { favouriteLimitAlert_ = std::move(alert); }

    void createTableNamed();
    // Stores the service's values of one server. A server already stored under
    // `sid` gets the new values and keeps its fav, ping and time; a server
    // without a sid is skipped.
    void insertServer(
        const std::optional<std::string>& sid, const std::optional<std::string>& country,
        const std::optional<std::string>& dns, const std::optional<std::string>& port,
        const std::optional<std::string>& psk, const std::optional<std::string>& pptp,
        const std::optional<std::string>& l2tp, const std::optional<std::string>& tcp,
        const std::optional<std::string>& udp, const std::optional<std::string>& openconnect,
        const std::optional<std::string>& ikev2, const std::optional<std::string>& sstp,
        const std::optional<std::string>& p2p, const std::optional<std::string>& videostreaming,
        const std::optional<std::string>& security, const std::optional<std::string>& voip,
        const std::optional<std::string>& enable, const std::optional<std::string>& maintmode,
        const std::optional<std::string>& iso, const std::optional<std::string>& free);
    // The same with the values of one server-list element.
    void insertServer(const QTServerElement& element);
    // A refresh: the elements of one server list in one transaction. When one
    // fails, the servers stored before it are kept, as with one insertServer
    // per element, and it throws StoreError as insertServer does.
    void insertServers(const std::vector<QTServerElement>& elements);

    std::vector<ServerRow> getAllServers();
    std::vector<ServerRow> getAllFreeServers();
    // The five most recently chosen, newest first.
    std::vector<ServerRow> getHistoryServers();
    // Measured servers, fastest first.
    std::vector<ServerRow> getPingedServers();
    // Servers whose country contains `search` (LIKE, so % and _ are wildcards).
    std::vector<ServerRow> getSearchServersWithSearch(const std::string& search);
    // Rows without "time".
    std::vector<ServerRow> getFavServers();
    std::optional<ServerRow> getSelectedServers(const std::string& sid);
    std::optional<std::string> getSelectedServersFlag(const std::string& country);
    std::vector<std::string> GetUrls();
    std::int32_t GetNumberOfFav();
    std::int32_t GetFavStatus(const std::string& sid);
    // {time, ping}, or {"0", "0"} for a sid not stored.
    std::vector<std::string> GetPingAndTimeofServer(const std::string& sid);

    void InsertPing(const std::string& sid, const std::string& ping);
    void InsertTime(const std::string& sid, std::int64_t time);
    // Toggles the favourite mark; a sixth favourite is refused through the alert.
    void SetFav(const std::string& sid);
    void InsertURL(const std::string& url);
    void DeleteURL(const std::string& url);

private:
    SQLiteConnection& connection();
    using ServerFields = std::vector<std::optional<std::string>>;
    // The insert's twenty values, sid first and country second.
    static ServerFields fieldsOf(const QTServerElement& element);
    // False when the statement failed (a server without sid is skipped).
    bool storeServer(SQLiteConnection& db, const ServerFields& fields);
    std::vector<ServerRow> serverRows(const std::string& sql, const std::vector<SQLValue>& values,
                                      bool withTime);
    void write(const std::string& sql, const std::vector<SQLValue>& values,
               const std::string& reason);
    [[noreturn]] void fail(const std::string& reason);

    std::string path_;
    std::chrono::milliseconds lockWait_ = kLockWait;
    SQLiteConnection db_;
    Alert favouriteLimitAlert_;
};
