/*
 * Checks, stores, deletes and lists alternate URLs for screens that pass in their own store call
 * and widgets. Adding and removing take the same path: change the store, read the whole list back
 * into `urls`, then hand that to the table model. `urls` is assigned last inside the store call,
 * so it keeps the earlier list when a step throws.
 */
#include "App/Screens/AlternateUrls.h"

#include "App/Screens/AlternateUrlDelegate.h"
#include "App/Screens/AlternateUrlTableModel.h"
#include "App/Screens/Base/UrlCheck.h"
#include "Platform/Log/Log.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>

namespace {

QString alternateUrlEntryError(const QString& entry) {
    if (entry.isEmpty()) {
        return QStringLiteral("Alternate URL is empty");
    }
    if (!isAcceptableAlternateUrl(entry)) {
        return QStringLiteral("Alternate URL is not in correct format");
    }
    return {};
}

// A URL stored already is refused by the store and only logged; any other
// store failure is thrown as StoreError.
void insertAlternateUrl(DataBase& store, const QString& url) {
    const std::string text = url.toStdString();
    try {
        store.InsertURL(text);
    } catch (const StoreError& error) {
        // The exception alone does not tell a duplicate from another failure, so the list is read
        // back: a text found in it is taken as a duplicate. If this read throws as well, its error
        // leaves instead of the first one.
        const std::vector<std::string> stored = store.GetUrls();
        if (std::find(stored.begin(), stored.end(), text) == stored.end()) {
            throw;
        }
        Log::notice("Error is %s", error.what());
    }
}

} // namespace

QStringList readAlternateUrls(DataBase& store) {
    QStringList urls;
    for (const std::string& url : store.GetUrls()) {
        urls << QString::fromStdString(url);
    }
    return urls;
}

void drawAlternateUrlRows(QTableView* table,
                          const std::function<void(const QModelIndex&)>& onRemove) {
    auto* rows = new AlternateUrlDelegate(table);
    table->setItemDelegate(rows);
    // The table is the connection's context object, so `onRemove` is no longer called once the
    // table is destroyed.
    QObject::connect(rows, &AlternateUrlDelegate::removeClicked, table, onRemove);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
}

// A store that failed has told the user; the list shows what was read last.
void addAlternateUrl(const AlternateUrlStoreCall& withStore, QLineEdit& entry, QLabel& message,
                     QStringList& urls, AlternateUrlTableModel& shown) {
    const QString text = entry.text();
    const QString error = alternateUrlEntryError(text);
    if (!error.isEmpty()) {
        message.setText(error);
        return;
    }
    // A failure has been told; what was typed stays for another try.
    if (!withStore([&text, &urls](DataBase& store) {
            insertAlternateUrl(store, text);
            urls = readAlternateUrls(store);
        })) {
        return;
    }
    shown.setUrls(urls);
    entry.clear();
    message.clear();
}

void removeAlternateUrl(const AlternateUrlStoreCall& withStore, const QModelIndex& row,
                        QStringList& urls, AlternateUrlTableModel& shown) {
    // Copied out first, because the model reset in setUrls leaves the row's index stale.
    const QString url = row.data(Qt::DisplayRole).toString();
    Log::notice("%s", url.toUtf8().constData());
    withStore([&url, &urls](DataBase& store) {
        store.DeleteURL(url.toStdString());
        urls = readAlternateUrls(store);
    });
    shown.setUrls(urls);
}
