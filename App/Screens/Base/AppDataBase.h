#pragma once

#include "App/Data/DataBase.h"

#include <QString>

#include <functional>
#include <memory>

// How a screen shows what its store tells the user: an application-modal
// alert over the screen's window.
using StoreAlert = std::function<void(const QString&)>;

// A server store of the application: it opens the user's "Servers.db" and
// shows its refusal of a sixth favourite through `alert`. Throws StoreError
// when the store cannot be opened.
std::unique_ptr<DataBase> openAppDataBase(StoreAlert alert);
