#pragma once

#include "App/Data/DataBase.h"
#include "App/Data/Global.h"

#include <QString>

// A server-list reply: parsed into `glo`'s ServerModel (nothing when it does
// not parse), then every server of it stored; a server stored already keeps
// its row. Returns the parse error's description (empty when it parsed).
// Throws StoreError when a store write fails; the rows stored before it stay.
std::string storeServerList(const QString& reply, Global& glo, DataBase& store);
