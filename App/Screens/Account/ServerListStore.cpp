/*
 * Publishes the parsed reply in `glo` before the first insert, so the model is already set when a
 * store write throws.
 */
#include "App/Screens/Account/ServerListStore.h"

#include "App/Data/QTServer.h"

std::string storeServerList(const QString& reply, Global& glo, DataBase& store) {
    JSONError error;
    const std::optional<QTServer> parsed = QTServer::fromJSON(reply, TextEncoding::UTF8, &error);
    glo.setServerModel(parsed ? std::make_shared<QTServer>(*parsed) : nullptr);
    if (!parsed) {
        return error.description;
    }
    // A reply without a list of servers counts as an empty one: nothing is inserted and no error
    // is returned.
    for (const QTServerElement& element :
         parsed->servers().value_or(std::vector<QTServerElement>{})) {
        store.insertServer(element);
    }
    return {};
}
