/*
 * Keeps three server lists read from the store and shows them through a table model that refers to
 * these same vectors, so a change to them ends in reloadData(). A click on the last column marks a
 * favourite; one elsewhere chooses the server, announces "ChangeServer" and closes the sheet.
 * Search, refresh and sorting replace the lists and lay the table out again. When a measurement is
 * due, the ping order goes through the latency sheet, and "GetFastestServers" leads back to
 * FastestServers().
 */
#include "App/Screens/Servers/Servers.h"

#include "App/Screens/ServerSectionSpans.h"
#include "App/Screens/Servers/ServerListDelegate.h"
#include "App/Source/Models/LeadingInteger.h"
#include "Platform/Log/Log.h"
#include "Platform/Notification/NotificationCenter.h"

#include <QDateTime>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>

namespace {

constexpr int kRowHeight = 30;
constexpr int kFavColumn = SectionedServerTableModel::FavColumn;

QIcon image(const QString& name) {
    return QIcon(QStringLiteral(":/images/%1.svg").arg(name));
}

} // namespace

QWidget* Servers::loadView() {
    return viewFromForm<Ui_Servers>(*this);
}

void Servers::viewDidLoad() {
    AppEngine::viewDidLoad();
    // The model comes first: the header has no sections to size by column until it is set.
    ServerList->setModel(&serverTable_);
    ServerList->setItemDelegate(new ServerListDelegate(ServerList));
    // A click on the last column marks a favourite: the columns stay in place.
    ServerList->horizontalHeader()->setSectionsMovable(false);
    ServerList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ServerList->horizontalHeader()->setSectionResizeMode(SectionedServerTableModel::NameColumn,
                                                         QHeaderView::Stretch);
    ServerList->setColumnWidth(SectionedServerTableModel::FlagsColumn, 40);
    ServerList->setColumnWidth(SectionedServerTableModel::PingColumn, 70);
    ServerList->setColumnWidth(kFavColumn, 40);
    ServerList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ServerList->verticalHeader()->setDefaultSectionSize(kRowHeight);

    // A header row spans all columns, so a click on it arrives as column 0 and goes to
    // CellSelected(), which finds no sid and stops after logging.
    connect(ServerList, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != kFavColumn) {
            CellSelected(index.row());
        } else if (const std::optional<std::int64_t> sid = serverIdAt(index.row())) {
            makeFavWithID(*sid);
        }
    });
    connect(ServerList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == kFavColumn) {
            DoFav(ServerList->horizontalHeader());
        }
    });
    connect(BtnDoSort, &QPushButton::clicked, this, [this] { DoSortServers(BtnDoSort); });
    connect(BtnRefreshServers, &QPushButton::clicked, this,
            [this] { DoRefreshServers(BtnRefreshServers); });
    connect(TxtServerSearch, &QLineEdit::textChanged, this,
            [this] { searchFieldDidStartSearching(); });

    // The model was laid out over empty lists when this object was made; this first read fills
    // them.
    reloadLists();
    // Posted when the latency sheet's pass ends or is cancelled, so either way the table changes
    // to the measured servers.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("GetFastestServers"), nullptr,
        [this](const Notification&) { FastestServers(); });
}

void Servers::reloadLists() {
    withStore([this](DataBase& store) {
        AllServers = store.getAllServers();
        FavServers = store.getFavServers();
        RecentServers = store.getHistoryServers();
    });
    reloadData();
}

// Must follow each change to the three vectors: it rebuilds the sections and moves the header
// spans to their new rows.
void Servers::reloadData() {
    showServerSections(*ServerList, serverTable_);
}

std::optional<std::int64_t> Servers::serverIdAt(int row) {
    // The model gives the sid in every column, so the column used here does not matter. A header
    // row or a row past the end yields an invalid value.
    const QVariant sid =
        serverTable_.index(row, kFavColumn).data(SectionedServerTableModel::SidRole);
    if (!sid.isValid()) {
        return std::nullopt;
    }
    return sid.toLongLong();
}

void Servers::CellSelected(int row) {
    Log::notice("selected server row id is %li", static_cast<long>(row));
    const std::optional<std::int64_t> sid = serverIdAt(row);
    Log::notice("server id is %ld", static_cast<long>(sid.value_or(0)));
    if (!sid) {
        return;
    }
    // The time is stored before the lists are read again, so the reload sees it. The sid was taken
    // beforehand because the reload can put another server at the same row.
    const auto now = static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
    withStore([&](DataBase& store) { store.InsertTime(std::to_string(*sid), now); });
    reloadLists();
    // Set before the post, so that an observer of "ChangeServer" finds the new index.
    glo()->setServerIndex(static_cast<std::int32_t>(*sid));
    NotificationCenter::defaultCenter().post(QStringLiteral("ChangeServer"), this);
    dismissController(this);
}

// Works by sid and not by row, then reads all three lists again, since a change of favourites can
// add or remove a whole section and shift the rows below.
void Servers::makeFavWithID(std::int64_t sid) {
    Log::notice("Getted ID is %ld", static_cast<long>(sid));
    withStore([&](DataBase& store) { store.SetFav(std::to_string(sid)); });
    reloadLists();
}

void Servers::DoFav(QObject*) {
    Log::line("Btn is working");
}

void Servers::searchFieldDidStartSearching() {
    const QString search = TxtServerSearch->text();
    Log::notice("searched item is %s", search.toUtf8().constData());
    withStore([&](DataBase& store) {
        AllServers = store.getSearchServersWithSearch(search.toStdString());
    });
    // With the other two lists empty their sections vanish, and only the matches remain under "All
    // Servers".
    FavServers.clear();
    RecentServers.clear();
    reloadData();
}

void Servers::DoRefreshServers(QObject*) {
    // The reply can arrive after the sheet has gone; the guarded pointer is then null and the
    // reply is dropped. A failed request leaves the lists as they are.
    QPointer<Servers> self(this);
    WebServices()->getServers(
        [self](const QString& reply) {
            if (!self) {
                return;
            }
            self->storeServerList(reply, [self](ServerListRefresh& refresh) {
                // The refresh may bring the new lists along, which are moved into the vectors the
                // model refers to; otherwise they are read from the store.
                if (refresh.lists) {
                    self->AllServers = std::move(refresh.lists->all);
                    self->FavServers = std::move(refresh.lists->favourites);
                    self->RecentServers = std::move(refresh.lists->recent);
                    self->reloadData();
                } else {
                    self->reloadLists();
                }
                // The refreshed lists are not in ping order, so the button goes back to the icon
                // showStoreOrder() uses.
                self->BtnDoSort->setIcon(image(QStringLiteral("alpha-n")));
            });
        },
        [](const QString&) {});
}

void Servers::DoSortServers(QObject*) {
    // The tag alternates between 0, the store's order, and 1, the ping order. An unset tag reads
    // as 0, so the first click asks for the ping order.
    const int tag = (BtnDoSort->property("tag").toInt() + 1) % 2;
    BtnDoSort->setProperty("tag", tag);
    if (tag == 0) {
        showStoreOrder();
        return;
    }
    BtnDoSort->setIcon(image(QStringLiteral("ping-n")));
    // A due measurement is tested first, so the store is not read when the sheet opens anyway. The
    // sheet also opens when withStore() returns false. Otherwise the measured servers are shown
    // straight away.
    if (measurementDue() ||
        !withStore([this](DataBase& store) { AllServers = store.getPingedServers(); })) {
        performSegue(QStringLiteral("PingSague"), this);
        return;
    }
    reloadData();
}

void Servers::showStoreOrder() {
    withStore([this](DataBase& store) { AllServers = store.getAllServers(); });
    reloadData();
    BtnDoSort->setIcon(image(QStringLiteral("alpha-n")));
}

bool Servers::measurementDue() {
    const auto now = static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
    const std::optional<QString> last = GetSavedValueWithKey(QStringLiteral("LastPingTime"));
    Log::notice("Last ping time : %s", last ? last->toUtf8().constData() : "(null)");
    // The saved number is compared as the moment the next measurement falls due, whatever its key
    // says: with 5000 saved, 4999 is too early and 5000 is due.
    return now >= leadingInteger(last.value_or(QString()));
}

// Shows the measured servers as a single section; favourites and recent servers are emptied here
// and come back with the next reloadLists().
void Servers::FastestServers() {
    withStore([this](DataBase& store) { AllServers = store.getPingedServers(); });
    FavServers.clear();
    RecentServers.clear();
    reloadData();
}
