#include "App/Screens/Base/AppDataBase.h"

#include "Platform/Storyboard/ModalAlert.h"

std::unique_ptr<DataBase> openAppDataBase(QPointer<QWidget> view) {
    auto store = std::make_unique<DataBase>();
    store->setFavouriteLimitAlert([view](const std::string& message) {
        runModalAlert(view ? view->window() : nullptr, QString::fromStdString(message));
    });
    return store;
}
