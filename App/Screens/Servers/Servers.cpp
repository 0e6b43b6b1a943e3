#include "App/Screens/Servers/Servers.h"

#include "App/Screens/Account/ServerListStore.h"
#include "App/Screens/Base/FlagImages.h"
#include "App/Screens/ServerTableLog.h"
#include "App/Source/ViewControllers/Views/CellTableModel.h"
#include "App/Source/ViewControllers/Views/CellViewDelegate.h"
#include "Platform/Log/Log.h"
#include "Platform/Notification/NotificationCenter.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kRowHeight = 30;
constexpr int kFavColumn = 3;

QString text(const ServerRow& row, std::string_view key) {
    return QString::fromStdString(row.shown(key));
}

// Leading decimal digits with an optional sign; 0 when there are none.
std::int64_t leadingInteger(const QString& value) {
    const QString trimmed = value.trimmed();
    qsizetype end = trimmed.startsWith(u'-') || trimmed.startsWith(u'+') ? 1 : 0;
    while (end < trimmed.size() && trimmed.at(end).isDigit()) {
        ++end;
    }
    return trimmed.left(end).toLongLong();
}

// A thin frame keeps a flag with a white field (Japan's) apart from the row.
// The painter works in the pixmap's own size, not its device pixels.
QPixmap framedFlag(const QString& iso) {
    QPixmap flag = FlagImages::named(iso).pixmap(24, 18);
    QPainter painter(&flag);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawRect(
        QRectF(QPointF(0, 0), flag.deviceIndependentSize()).adjusted(0.5, 0.5, -0.5, -0.5));
    return flag;
}

QIcon image(const QString& name) {
    return QIcon(QStringLiteral(":/images/%1.svg").arg(name));
}

} // namespace

QWidget* Servers::loadView() {
    return viewFromForm<Ui_Servers>(*this);
}

void Servers::viewDidLoad() {
    AppEngine::viewDidLoad();
    QWidget* cells = new QWidget(view());
    cells->hide();
    flagCell_ = new QLabel(cells);
    flagCell_->setAlignment(Qt::AlignCenter);
    nameCell_ = new QLabel(cells);
    pingCell_ = new QLabel(cells);
    pingCell_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    favCell_ = new QPushButton(cells);
    favCell_->setFlat(true);
    headerCell_ = new QWidget(cells);
    auto* headerLayout = new QHBoxLayout(headerCell_);
    headerLayout->setContentsMargins(6, 0, 6, 0);
    auto* headerText = new QLabel(headerCell_);
    QFont bold = headerText->font();
    bold.setBold(true);
    headerText->setFont(bold);
    headerLayout->addWidget(headerText);

    tableModel_ = new CellTableModel(
        {QStringLiteral("Flags"), QStringLiteral("Name"), QStringLiteral("Ping"),
         QStringLiteral("Fav")},
        [this] { return numberOfRowsInTableView(); }, ServerList);
    ServerList->setModel(tableModel_);
    ServerList->setItemDelegate(new CellViewDelegate(
        [this](const QString& column, int row) { return viewForTableColumn(column, row); },
        ServerList));
    // The choice reads the sid from the fourth column: it stays there.
    ServerList->horizontalHeader()->setSectionsMovable(false);
    ServerList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ServerList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ServerList->setColumnWidth(0, 40);
    ServerList->setColumnWidth(2, 70);
    ServerList->setColumnWidth(kFavColumn, 40);
    ServerList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ServerList->verticalHeader()->setDefaultSectionSize(kRowHeight);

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

    reloadLists();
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

void Servers::reloadData() {
    ServerList->clearSpans();
    tableModel_->reloadData();
    const int rows = numberOfRowsInTableView();
    for (int row = 0; row < rows; ++row) {
        if (sections().isHeader(row)) {
            ServerList->setSpan(row, 0, 1, tableModel_->columnCount());
        }
    }
}

ServerSections Servers::sections() const {
    return ServerSections(static_cast<std::int64_t>(FavServers.size()),
                          static_cast<std::int64_t>(RecentServers.size()),
                          static_cast<std::int64_t>(AllServers.size()));
}

int Servers::numberOfRowsInTableView() {
    // Setting the height walks every row: only when it is not 30 already.
    if (ServerList->verticalHeader()->defaultSectionSize() != kRowHeight) {
        ServerList->verticalHeader()->setDefaultSectionSize(kRowHeight);
    }
    return static_cast<int>(sections().numberOfRows());
}

bool Servers::isHeader(std::int64_t row) {
    const bool header = sections().isHeader(row);
    if (header) {
        ServerTableLog::headerFound(row);
    }
    return header;
}

const ServerRow* Servers::rowAt(int row) const {
    const ServerSections::Row found = sections().rowAt(row);
    const auto index = static_cast<std::size_t>(found.index);
    switch (found.list) {
    case ServerSections::List::Favourites:
        return &FavServers.at(index);
    case ServerSections::List::Recent:
        return &RecentServers.at(index);
    case ServerSections::List::All:
        return &AllServers.at(index);
    case ServerSections::List::None:
        break;
    }
    return nullptr;
}

QWidget* Servers::viewForTableColumn(const QString& column, int row) {
    if (isHeader(row)) {
        const QString header = sections().rowAt(row).header;
        ServerTableLog::headerShown(header, !FavServers.empty() && !RecentServers.empty());
        headerCell_->findChild<QLabel*>()->setText(header);
        return headerCell_;
    }
    const ServerRow* server = rowAt(row);
    if (server == nullptr) {
        return nullptr;
    }
    ServerTableLog::itemShown(row);
    if (column == QLatin1String("Flags")) {
        flagCell_->setPixmap(framedFlag(text(*server, "iso")));
        return flagCell_;
    }
    if (column == QLatin1String("Name")) {
        nameCell_->setText(text(*server, "country"));
        return nameCell_;
    }
    if (column == QLatin1String("Ping")) {
        pingCell_->setText(text(*server, "ping"));
        return pingCell_;
    }
    const bool favourite = text(*server, "fav") == QLatin1String("1");
    favCell_->setIcon(
        image(favourite ? QStringLiteral("fav-selected") : QStringLiteral("fav-unselect")));
    return favCell_;
}

std::optional<std::int64_t> Servers::serverIdAt(int row) {
    const ServerRow* server = rowAt(row);
    if (server == nullptr) {
        return std::nullopt;
    }
    return text(*server, "sid").toLongLong();
}

void Servers::CellSelected(int row) {
    Log::notice("selected server row id is %li", static_cast<long>(row));
    const std::optional<std::int64_t> sid = serverIdAt(row);
    if (!sid) {
        return;
    }
    Log::notice("server id is %ld", static_cast<long>(*sid));
    const auto now = static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
    withStore([&](DataBase& store) { store.InsertTime(std::to_string(*sid), now); });
    reloadLists();
    glo()->setServerIndex(static_cast<std::int32_t>(*sid));
    NotificationCenter::defaultCenter().post(QStringLiteral("ChangeServer"), this);
    dismissController(this);
}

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
    FavServers.clear();
    RecentServers.clear();
    reloadData();
}

void Servers::DoRefreshServers(QObject*) {
    QPointer<Servers> self(this);
    WebServices()->getServers(
        [self](const QString& reply) {
            if (!self) {
                return;
            }
            self->withStore([&](DataBase& store) { storeServerList(reply, *self->glo(), store); });
            self->reloadLists();
            self->BtnDoSort->setIcon(image(QStringLiteral("alpha-n")));
        },
        [](const QString&) {});
}

void Servers::DoSortServers(QObject*) {
    const int tag = (BtnDoSort->property("tag").toInt() + 1) % 2;
    BtnDoSort->setProperty("tag", tag);
    if (tag == 0) {
        showStoreOrder();
        return;
    }
    BtnDoSort->setIcon(image(QStringLiteral("ping-n")));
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
    return now >= leadingInteger(last.value_or(QString()));
}

void Servers::FastestServers() {
    withStore([this](DataBase& store) { AllServers = store.getPingedServers(); });
    FavServers.clear();
    RecentServers.clear();
    reloadData();
}
