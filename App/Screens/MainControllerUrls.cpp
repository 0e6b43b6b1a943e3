// The settings panel's alternate URL table: add, remove and its row cells.
#include "App/Screens/AlternateUrlCell.h"
#include "App/Screens/Base/UrlCheck.h"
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
    if (text.isEmpty()) {
        SettingsURlError->setText(QStringLiteral("Alternate URL is empty"));
        return;
    }
    if (!isAcceptableAlternateUrl(text)) {
        SettingsURlError->setText(QStringLiteral("Alternate URL is not in correct format"));
        return;
    }
    withStore([this, &text](DataBase& store) {
        // A URL stored already is refused by the store: the list stays as it is.
        try {
            store.InsertURL(text.toStdString());
        } catch (const StoreError& error) {
            Log::notice("Error is %s", error.what());
        }
        readUrls(store);
    });
    reloadUrlList();
    SettingNewURL->clear();
    SettingsURlError->clear();
}

void MainController::SettingRemoveURL(QAbstractButton* sender) {
    const QString url = sender->property(kAlternateTitle).toString();
    Log::notice("%s", url.toUtf8().constData());
    withStore([this, &url](DataBase& store) {
        store.DeleteURL(url.toStdString());
        readUrls(store);
    });
    reloadUrlList();
}

void MainController::readUrls(DataBase& store) {
    URLs.clear();
    for (const std::string& url : store.GetUrls()) {
        URLs << QString::fromStdString(url);
    }
}

void MainController::reloadUrlList() {
    urlTable_.setUrls(URLs);
    for (int row = 0; row < URLs.size(); ++row) {
        UrlList->setIndexWidget(urlTable_.index(row, 0), makeUrlCell(URLs.at(row)));
    }
}

QWidget* MainController::makeUrlCell(const QString& url) {
    return makeAlternateUrlCell(url, [this](QAbstractButton* remove) { SettingRemoveURL(remove); });
}
