// The settings panel's alternate URL table: add, remove and its rows.
#include "App/Screens/AlternateUrls.h"
#include "App/Screens/MainController.h"

#include <QLineEdit>

void MainController::setUpUrlList() {
    showInRowsOfFixedHeight(UrlList, urlTable_);
    drawAlternateUrlRows(UrlList, [this](const QModelIndex& row) { SettingRemoveURL(row); });
    connect(BtnAddURL, &QPushButton::clicked, this, [this] { DoAddNewURL(BtnAddURL); });
    // Return in the field adds the address just as the button does.
    connect(SettingNewURL, &QLineEdit::returnPressed, this, [this] { DoAddNewURL(SettingNewURL); });
}

void MainController::DoAddNewURL(QObject*) {
    addAlternateUrl(urlStoreCall(), *SettingNewURL, *SettingsURlError, URLs, urlTable_);
}

void MainController::SettingRemoveURL(const QModelIndex& row) {
    removeAlternateUrl(urlStoreCall(), row, URLs, urlTable_);
}

// Lets the free URL functions use the store through withStore() and see whether it worked. The
// result captures this and must not outlive the controller.
AlternateUrlStoreCall MainController::urlStoreCall() {
    return [this](const std::function<void(DataBase&)>& call) {
        return withStore(call);
    };
}

// Fills only URLs; the table shows the new rows after reloadUrlList().
void MainController::readUrls(DataBase& store) {
    URLs = readAlternateUrls(store);
}

void MainController::reloadUrlList() {
    urlTable_.setUrls(URLs);
}
