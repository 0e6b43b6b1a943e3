#pragma once

#include "App/Data/DataBase.h"

#include <QString>
#include <QStringList>

#include <functional>

class AlternateUrlTableModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;

// The steps of editing the alternate URL list that the classic settings
// screen and the all-in-one screen's settings panel share.

// Runs a call on the screen's store; false when the store failed, which the
// screen has told.
using AlternateUrlStoreCall = std::function<bool(const std::function<void(DataBase&)>&)>;

QStringList readAlternateUrls(DataBase& store);

// Draws the table's rows with their remove buttons; a click on a row's
// button calls `onRemove` with the row.
void drawAlternateUrlRows(QTableView* table,
                          const std::function<void(const QModelIndex&)>& onRemove);
// Stores the URL typed in `entry`, shows the list as stored after it and
// empties the entry and `message`. An entry that may not be added is told in
// `message` and kept, as is one the store failed to take; a URL stored
// already is only logged.
void addAlternateUrl(const AlternateUrlStoreCall& withStore, QLineEdit& entry, QLabel& message,
                     QStringList& urls, AlternateUrlTableModel& shown);
// Deletes the URL of `row` and shows the list as stored after it.
void removeAlternateUrl(const AlternateUrlStoreCall& withStore, const QModelIndex& row,
                        QStringList& urls, AlternateUrlTableModel& shown);
