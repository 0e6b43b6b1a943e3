#pragma once

#include "App/Data/DataBase.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// A server store of the application: it opens the user's "Servers.db" and
// shows its refusal of a sixth favourite in an application-modal alert over
// the window that shows `view` (over none once the view is gone). Throws
// StoreError when the store cannot be opened.
std::unique_ptr<DataBase> openAppDataBase(QPointer<QWidget> view);
