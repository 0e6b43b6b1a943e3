#include "App/Source/ViewControllers/MenuViewController.h"
#include "App/Source/Connection/UnreadableReply.h"

#include "App/Source/Connection/RestService.h"
#include "App/Source/Utils/Alert.h"
#include "App/Source/Utils/AppColors.h"
#include "App/Source/Utils/AppImages.h"
#include "App/Source/Utils/FlagCache.h"
#include "App/Source/ViewControllers/Views/CellTableModel.h"
#include "App/Source/ViewControllers/Views/CellViewDelegate.h"
#include "App/Source/ViewControllers/Views/ClickableView.h"
#include "App/Source/ViewControllers/Views/ImageView.h"
#include "App/Source/ViewControllers/Views/ServerCellView.h"
#include "Platform/Log/Log.h"

#include <QGraphicsDropShadowEffect>
#include <QHeaderView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

const QString kServerCell = QStringLiteral("ServerCell");
constexpr int kSlideMilliseconds = 160;

} // namespace

MenuViewController::MenuViewController(QObject* parent) : ViewController(parent) {}

const QStringList& MenuViewController::titles() {
    static const QStringList titles = {QStringLiteral("PPTP"), QStringLiteral("L2TP"),
                                       QStringLiteral("OpenVPN TCP"),
                                       QStringLiteral("OpenVPN UDP")};
    return titles;
}

VPNProtocol MenuViewController::protocolForString(const QString& title) {
    if (title == QLatin1String("L2TP")) {
        return VPNProtocol::L2TP;
    }
    if (title == QLatin1String("OpenVPN TCP")) {
        return VPNProtocol::TCP;
    }
    if (title == QLatin1String("OpenVPN UDP")) {
        return VPNProtocol::UDP;
    }
    return VPNProtocol::PPTP;
}

QWidget* MenuViewController::loadView() {
    auto* root = new ClickableView;
    setupUi(root);
    Log::line("loadView");
    return root;
}

void MenuViewController::viewDidLoad() {
    servers_.clear();
    protocolPopup->clear();
    protocolPopup->addItems(titles());
    static_cast<ClickableView*>(view())->setListener(this);

    menuView->setAutoFillBackground(true);
    QPalette palette = menuView->palette();
    palette.setColor(QPalette::Window, AppColors::menuBackgroundColor());
    menuView->setPalette(palette);
    auto* shadow = new QGraphicsDropShadowEffect(menuView);
    shadow->setColor(Qt::black);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(10.0);
    menuView->setGraphicsEffect(shadow);

    tableModel_ = new CellTableModel(
        {kServerCell}, [this] { return numberOfRowsInTableView(); }, serversTable);
    serversTable->setModel(tableModel_);
    serversTable->setItemDelegate(new CellViewDelegate(
        [this](const QString& column, int row) { return viewForTableColumn(column, row); },
        serversTable));
    serversTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    reloadButton->setIcon(AppImages::named(QStringLiteral("reload")));
    connect(protocolPopup, &QComboBox::activated, this, &MenuViewController::protocolSelected);
    connect(reloadButton, &QPushButton::clicked, this, &MenuViewController::reloadButtonClicked);
    connect(serversTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MenuViewController::cellChangeSelected);
    updateServersList();
}

void MenuViewController::protocolSelected() {
    updateDropDownItems();
    updateServersList();
}

void MenuViewController::reloadButtonClicked() {
    updateServersList();
}

void MenuViewController::updateDropDownItems() {
    const QString selected = protocolPopup->currentText();
    QStringList ordered = titles();
    ordered.removeAll(selected);
    ordered.prepend(selected);
    protocolPopup->clear();
    protocolPopup->addItems(ordered);
    protocolPopup->setCurrentText(selected);
}

// Only the answer to the latest request counts: an earlier protocol's list
// arriving late must not replace the list of the protocol chosen since.
void MenuViewController::updateServersList() {
    const VPNProtocol protocol = protocolForString(protocolPopup->currentText());
    const quint64 request = ++latestListRequest_;
    QPointer<MenuViewController> self(this);
    RestService::sharedService().getServersByProtocol(
        protocol,
        [self, request](const QList<ServerInfo>& servers) {
            if (self.isNull() || request != self->latestListRequest_) {
                return;
            }
            self->servers_ = servers;
            QTimer::singleShot(0, self, [self] { self->reloadServersTable(); });
        },
        [self, request](const QString& error) {
            Log::notice("Error while getting servers list: %s", error.toUtf8().constData());
            if (self.isNull() || request != self->latestListRequest_) {
                return;
            }
            Alert(QStringLiteral("Unable to fetch server list."),
                  isUnreadableReply(error)
                      ? QStringLiteral("The server list sent by the service could not be read. "
                                       "Please try again later.")
                      : QStringLiteral("Kavrin unable to fetch server list. Please check your "
                                       "internet connection."))
                .runModal(self->view()->parentWidget());
        });
}

int MenuViewController::numberOfRowsInTableView() const {
    return static_cast<int>(servers_.size());
}

ServerCellView* MenuViewController::viewForTableColumn(const QString& columnIdentifier, int row) {
    if (columnIdentifier != kServerCell || row < 0 || row >= numberOfRowsInTableView()) {
        return nullptr;
    }
    if (reusableCell_.isNull()) {
        // A hidden child of the panel, so that the panel's style reaches it.
        reusableCell_ = new ServerCellView(view());
        reusableCell_->setObjectName(kServerCell);
        reusableCell_->hide();
    }
    ServerCellView* cell = reusableCell_;
    cell->setup();
    cell->setInfo(servers_.at(row));
    if (cell->icon->image().isNull()) {
        // The cell is drawn, not shown: the table draws the row again once its flag is here.
        QWidget* rows = serversTable->viewport();
        FlagCache::shared().load(cell->info().country(), rows,
                                 [rows](const QImage&) { rows->update(); });
    }
    return cell;
}

void MenuViewController::reloadServersTable() {
    tableModel_->reloadData();
}

void MenuViewController::cellChangeSelected() {
    const QModelIndexList rows = serversTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const int row = rows.first().row();
    serversTable->clearSelection();
    if (row >= servers_.size()) {
        return;
    }
    const ServerInfo server = servers_.at(row);
    Log::notice("Selected server: %s", server.description().toUtf8().constData());
    if (EventListener* eventListener = listener_.get()) {
        eventListener->onServerSelected(server);
    }
}

void MenuViewController::onClick(QMouseEvent* event) {
    const QPoint inPanel = menuView->mapFrom(view(), event->position().toPoint());
    if (menuView->rect().contains(inPanel)) {
        return;
    }
    if (EventListener* eventListener = listener_.get()) {
        eventListener->onClose();
    }
}

void MenuViewController::slideIn() {
    auto* animation = new QPropertyAnimation(menuView, "pos", menuView);
    animation->setDuration(kSlideMilliseconds);
    animation->setStartValue(QPoint(-menuView->width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
