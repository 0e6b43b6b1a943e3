#pragma once

#include "App/Data/DataBase.h"
#include "App/Screens/Base/AppDataBase.h"

#include <functional>
#include <memory>

// Runs a call on a screen's store, opening the store first when it is not
// open. When the store raises, the failure is logged, `alert` tells the user
// in storeAlertText's words and false comes back: the screen stays usable.
bool withStore(std::unique_ptr<DataBase>& store, const StoreAlert& alert,
               const std::function<void(DataBase&)>& call);
