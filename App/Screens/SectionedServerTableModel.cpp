/*
 * Answers a table view from three server lists that the caller owns, through a layout that turns a
 * row into a header or a server. data() tries the row as a header first and passes an item row to
 * serverData(), which picks the value by role and column. Which sections exist is fixed when the
 * layout is built, so reload() has to follow a change of the lists. data() also writes the table
 * log while the view asks for text.
 */
#include "App/Screens/SectionedServerTableModel.h"

#include "App/Flags/FlagCache.h"
#include "App/Screens/ServerTableLog.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"

#include <QFont>

namespace {

QString valueOf(const ServerRow& server, const char* key) {
    return QString::fromStdString(server.shown(key));
}

} // namespace

// The members are references to the caller's vectors, so these must outlive the model; their
// contents may be replaced, followed by reload().
SectionedServerTableModel::SectionedServerTableModel(const std::vector<ServerRow>& favourites,
                                                     const std::vector<ServerRow>& recent,
                                                     const std::vector<ServerRow>& all,
                                                     QObject* parent)
    : QAbstractTableModel(parent), favourites_(favourites), recent_(recent), all_(all),
      layout_(favourites, recent, all), favSelected_(QStringLiteral(":/images/fav-selected.svg")),
      favUnselect_(QStringLiteral(":/images/fav-unselect.svg")) {}

// A full reset, since a section that appears or goes moves the rows below it and can change the
// favourites' title as well.
void SectionedServerTableModel::reload() {
    beginResetModel();
    layout_ = SectionedServerTable(favourites_, recent_, all_);
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int SectionedServerTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(layout_.rowCount());
}

int SectionedServerTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant SectionedServerTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (const auto header = layout_.headerText(row)) {
        if (role == HeaderRole) {
            return true;
        }
        // The text is given for the first column only, which the view stretches over the row; the
        // other columns stay empty.
        if (index.column() == FlagsColumn && role == Qt::DisplayRole) {
            ServerTableLog::headerFound(index.row());
            // The flag tells the log whether both optional sections are present, the one case in
            // which it names the section.
            ServerTableLog::headerShown(*header, !favourites_.empty() && !recent_.empty());
            return *header;
        }
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    const ServerRow* server = layout_.server(row);
    if (server == nullptr) {
        return {};
    }
    // A view asks for the same cell under many roles; logging on the text role alone keeps the
    // others out of the log.
    if (role == Qt::DisplayRole) {
        ServerTableLog::itemShown(index.row());
    }
    return serverData(*server, index.column(), role);
}

QVariant SectionedServerTableModel::serverData(const ServerRow& server, int column,
                                               int role) const {
    // Answered before the column is looked at, so a click anywhere in the row finds the server.
    if (role == SidRole) {
        return valueOf(server, "sid").toLongLong();
    }
    switch (column) {
    case FlagsColumn:
        // An icon, so the view draws the flag at its icon size.
        return role == Qt::DecorationRole
                   ? QVariant(FlagCache::shared().ofIso(valueOf(server, "iso")))
                   : QVariant();
    case NameColumn:
        return role == Qt::DisplayRole ? QVariant(ServiceText::bounded(valueOf(server, "country")))
                                       : QVariant();
    case PingColumn:
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::AlignCenter);
        }
        return role == Qt::DisplayRole ? QVariant(valueOf(server, "ping")) : QVariant();
    case FavColumn:
        if (role == Qt::DecorationRole) {
            // The mark is stored as text: "1" shows the selected star, anything else the
            // unselected one.
            return valueOf(server, "fav") == QStringLiteral("1") ? favSelected_ : favUnselect_;
        }
        return {};
    default:
        return {};
    }
}

QVariant SectionedServerTableModel::headerData(int section, Qt::Orientation orientation,
                                               int role) const {
    static const QStringList titles = {QStringLiteral("Flags"), QStringLiteral("Name"),
                                       QStringLiteral("Ping"), QStringLiteral("Fav")};
    // The range is checked first because at() must not be given an index outside the list.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < titles.size()) {
        return titles.at(section);
    }
    return {};
}
