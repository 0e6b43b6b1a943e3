#pragma once

#include "App/Data/QTServer.h"
#include "App/Data/ServerRow.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What storing one server-list reply came to.
struct ServerListRefresh {
    // The lists a screen shows, read from the store once the reply is stored
    // (or refused).
    struct Lists {
        std::vector<ServerRow> all;
        std::vector<ServerRow> favourites;
        std::vector<ServerRow> recent;
    };

    // The parsed reply; nothing when it did not parse.
    std::shared_ptr<QTServer> model;
    // The parse error's description; empty when the reply parsed.
    std::string parseError;
    // The reply did not parse, or holds no list of servers: nothing was stored.
    bool unreadable = false;
    // The reason of the store failure raised while storing; the servers
    // stored before it stay.
    std::optional<std::string> storeFailure;
    // Nothing when the store could not be opened to read them.
    std::optional<Lists> lists;

    using Done = std::function<void(ServerListRefresh& refresh)>;

    // What the screens tell the user of a reply they could not read.
    static constexpr const char* kUnreadableAlert =
        "The server list sent by the service could not be read. Please try again later.";

    // Parses a server-list reply, stores its servers in one transaction and
    // reads the lists back, through a connection of its own to the store at
    // `storePath` and away from the main thread, so that a list of any length
    // leaves the window responsive. Refreshes run one after another. `done`
    // runs on the main thread afterwards, unless `context` is gone by then.
    // An empty `storePath` parses only.
    static void start(const QString& reply, const std::string& storePath, QObject* context,
                      Done done);
    // The same, on the calling thread.
    static ServerListRefresh run(const QString& reply, const std::string& storePath);
    // Drops a model away from the main thread: a long list takes a while to free.
    static void release(std::shared_ptr<QTServer> model);
};
