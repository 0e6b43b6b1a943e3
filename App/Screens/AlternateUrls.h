#pragma once

#include "App/Data/DataBase.h"

#include <QString>
#include <QStringList>

#include <functional>

class AlternateUrlTableModel;
class QAbstractButton;
class QTableView;

// The steps of editing the alternate URL list that the classic settings
// screen and the all-in-one screen's settings panel share.

// The message for an entry that may not be added, or an empty text.
QString alternateUrlEntryError(const QString& entry);
// Stores the URL; a URL stored already is refused by the store and only logged.
void insertAlternateUrl(DataBase& store, const QString& url);
QStringList readAlternateUrls(DataBase& store);
// Shows the URLs in the table, each row with its cell and remove button.
void showAlternateUrls(QTableView* table, AlternateUrlTableModel& model, const QStringList& urls,
                       const std::function<void(QAbstractButton*)>& onRemove);
