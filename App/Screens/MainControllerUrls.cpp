// The settings panel's alternate URL table: add, remove and its row cells.
#include "App/Screens/AlternateUrlCell.h"
#include "App/Screens/AlternateUrls.h"
#include "App/Screens/MainController.h"
#include "Platform/Log/Log.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>

void MainController::setUpUrlList() {
    showInRowsOfFixedHeight(UrlList, urlTable_);
    UrlList->horizontalHeader()->setStretchLastSection(true);
    UrlList->setSelectionMode(QAbstractItemView::NoSelection);
    connect(BtnAddURL, &QPushButton::clicked, this, [this] { DoAddNewURL(BtnAddURL); });
    connect(SettingNewURL, &QLineEdit::returnPressed, this, [this] { DoAddNewURL(SettingNewURL); });
}

void MainController::DoAddNewURL(QObject*) {
    const QString text = SettingNewURL->text();
    const QString error = alternateUrlEntryError(text);
    if (!error.isEmpty()) {
        SettingsURlError->setText(error);
        return;
    }
    withStore([this, &text](DataBase& store) {
        insertAlternateUrl(store, text);
        readUrls(store);
    });
    reloadUrlList();
    SettingNewURL->clear();
    SettingsURlError->clear();
}

void MainController::SettingRemoveURL(QAbstractButton* sender) {
    const QString url = sender->property(kAlternateUrlProperty).toString();
    Log::notice("%s", url.toUtf8().constData());
    withStore([this, &url](DataBase& store) {
        store.DeleteURL(url.toStdString());
        readUrls(store);
    });
    reloadUrlList();
}

void MainController::readUrls(DataBase& store) {
    URLs = readAlternateUrls(store);
}

void MainController::reloadUrlList() {
    showAlternateUrls(UrlList, urlTable_, URLs,
                      [this](QAbstractButton* remove) { SettingRemoveURL(remove); });
}
