/*
 * Opens a store and passes its favourite-limit message to the alert as a QString.
 */
#include "App/Screens/Base/AppDataBase.h"

std::unique_ptr<DataBase> openAppDataBase(StoreAlert alert) {
    auto store = std::make_unique<DataBase>();
    store->setFavouriteLimitAlert([alert = std::move(alert)](const std::string& message) {
        alert(QString::fromStdString(message));
    });
    return store;
}
