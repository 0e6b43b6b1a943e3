/*
 * Opens the store on first need and leaves it in the caller's pointer, so later calls reuse it.
 */
#include "App/Screens/StoreCall.h"

#include "App/Screens/StoreAlertText.h"
#include "Platform/Log/Log.h"

bool withStore(std::unique_ptr<DataBase>& store, const StoreAlert& alert,
               const std::function<void(DataBase&)>& call) {
    try {
        if (store == nullptr) {
            // A StoreError raised here leaves the pointer null, so the next call tries to open the
            // store again.
            store = openAppDataBase(alert);
        }
        call(*store);
        return true;
    } catch (const StoreError& error) {
        Log::notice("Server store failed: %s", error.what());
        alert(storeAlertText(error));
        return false;
    }
}
