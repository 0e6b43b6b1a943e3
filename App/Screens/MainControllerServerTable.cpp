// The server panel's sectioned table: choosing a server and marking favourites.
#include "App/Screens/MainController.h"
#include "App/Screens/ServerSectionSpans.h"
#include "Platform/Log/Log.h"

#include <QHeaderView>

void MainController::setUpServerList() {
    showInRowsOfFixedHeight(ServerList, serverTable_);
    ServerList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the call for all columns, which would otherwise set this one back to Fixed. The
    // name column takes the width the others leave.
    ServerList->horizontalHeader()->setSectionResizeMode(SectionedServerTableModel::NameColumn,
                                                         QHeaderView::Stretch);
    ServerList->setIconSize(QSize(40, 30));
    ServerList->setColumnWidth(SectionedServerTableModel::FlagsColumn, 64);
    ServerList->setColumnWidth(SectionedServerTableModel::PingColumn, 90);
    ServerList->setColumnWidth(SectionedServerTableModel::FavColumn, 64);
    ServerList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ServerList->setSelectionMode(QAbstractItemView::SingleSelection);
    ServerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ServerList->setShowGrid(false);
    connect(ServerList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == SectionedServerTableModel::FavColumn) {
            DoFav(ServerList->horizontalHeader());
        }
    });
    // A click in the favourite column of a row with a server id marks that server. Any other click
    // counts as a selection, and CellSelected() drops rows without an id.
    connect(ServerList, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const QVariant sid = index.data(SectionedServerTableModel::SidRole);
        if (index.column() == SectionedServerTableModel::FavColumn && sid.isValid()) {
            makeFavWithID(sid.toLongLong());
        } else {
            CellSelected(ServerList);
        }
    });
}

// The leading :: is needed: inside the class the member's name hides the free function.
void MainController::showServerSections() {
    ::showServerSections(*ServerList, serverTable_);
}

void MainController::CellSelected(QObject*) {
    const long row = ServerList->currentIndex().isValid() ? ServerList->currentIndex().row() : -1;
    Log::notice("selected server row id is %li", row);
    // The id is read from the favourite column whichever column was clicked.
    const QVariant sid =
        serverTable_.index(static_cast<int>(row), SectionedServerTableModel::FavColumn)
            .data(SectionedServerTableModel::SidRole);
    Log::notice("server id is %ld", static_cast<long>(sid.toLongLong()));
    if (!sid.isValid()) {
        return;
    }
    // Records the time of choice, opens the home panel and sets the server for the next connect.
    chooseServer(std::to_string(sid.toLongLong()));
}

// The lists are read again after the change, which also puts the sort button back to store order.
void MainController::makeFavWithID(long sid) {
    Log::notice("Getted ID is %ld", sid);
    withStore([sid](DataBase& store) { store.SetFav(std::to_string(sid)); });
    reloadSections();
}

void MainController::DoFav(QObject*) {
    Log::line("Btn is working");
}
