#pragma once

#include "App/Screens/SectionedServerTable.h"

#include <QAbstractTableModel>
#include <QIcon>

// The sectioned server table for a table view: columns "Flags", "Name",
// "Ping" and "Fav". A header row has its text in the first column; an item
// row has the flag of its "iso", its "country", its "ping" and the favourite
// mark, and the server's sid under SidRole in every column. Values are made
// when the view asks for them, so only the rows shown cost anything.
class SectionedServerTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { FlagsColumn, NameColumn, PingColumn, FavColumn };
    static constexpr int SidRole = Qt::UserRole + 1;
    static constexpr int HeaderRole = Qt::UserRole + 2;

    SectionedServerTableModel(const std::vector<ServerRow>& favourites,
                              const std::vector<ServerRow>& recent,
                              const std::vector<ServerRow>& all, QObject* parent = nullptr);

    // After any of the three lists changed: the sections are laid out again.
    void reload();
    const SectionedServerTable& layout() const { return layout_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant serverData(const ServerRow& server, int column, int role) const;

    const std::vector<ServerRow>& favourites_;
    const std::vector<ServerRow>& recent_;
    const std::vector<ServerRow>& all_;
    SectionedServerTable layout_;
    QIcon favSelected_;
    QIcon favUnselect_;
};
