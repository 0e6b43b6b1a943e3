#include "App/Screens/AlternateUrls.h"

#include "App/Screens/AlternateUrlCell.h"
#include "App/Screens/AlternateUrlTableModel.h"
#include "App/Screens/Base/UrlCheck.h"
#include "Platform/Log/Log.h"

#include <QTableView>

QString alternateUrlEntryError(const QString& entry) {
    if (entry.isEmpty()) {
        return QStringLiteral("Alternate URL is empty");
    }
    if (!isAcceptableAlternateUrl(entry)) {
        return QStringLiteral("Alternate URL is not in correct format");
    }
    return {};
}

void insertAlternateUrl(DataBase& store, const QString& url) {
    try {
        store.InsertURL(url.toStdString());
    } catch (const StoreError& error) {
        Log::notice("Error is %s", error.what());
    }
}

QStringList readAlternateUrls(DataBase& store) {
    QStringList urls;
    for (const std::string& url : store.GetUrls()) {
        urls << QString::fromStdString(url);
    }
    return urls;
}

void showAlternateUrls(QTableView* table, AlternateUrlTableModel& model, const QStringList& urls,
                       const std::function<void(QAbstractButton*)>& onRemove) {
    model.setUrls(urls);
    for (int row = 0; row < urls.size(); ++row) {
        table->setIndexWidget(model.index(row, 0), makeAlternateUrlCell(urls.at(row), onRemove));
    }
}
