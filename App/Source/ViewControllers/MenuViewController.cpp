/*
 * Fills the server menu and turns clicks in it into calls on the listener. The pop-up's current
 * text is the only record of the chosen protocol: updateServersList reads it, asks RestService for
 * that protocol's servers and passes the answer to serverRows_, the model behind the table. A row
 * selected in the table goes to the listener as a server, and a click beside the panel as a close.
 * The pop-up must therefore be filled before the first request, which viewDidLoad makes as its
 * last step.
 */
#include "App/Source/ViewControllers/MenuViewController.h"
#include "App/Source/Connection/UnreadableReply.h"

#include "App/Resources/AppImages.h"
#include "App/Source/Appearance/AppColors.h"
#include "App/Source/Connection/RestService.h"
#include "App/Source/ViewControllers/Views/ClickableView.h"
#include "App/Source/ViewControllers/Views/ServerMenuDelegate.h"
#include "App/Source/ViewControllers/Views/ServerMenuModel.h"
#include "Platform/Log/Log.h"
#include "Platform/Storyboard/ModalAlert.h"

#include <QGraphicsDropShadowEffect>
#include <QHeaderView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

constexpr int kSlideMilliseconds = 160;

} // namespace

MenuViewController::MenuViewController(QObject* parent)
    : StoryboardViewController(parent), serverRows_(new ServerMenuModel(this)) {}

// The first title is what the pop-up shows at the start, so its servers are the first ones
// requested. Each title must also be known to protocolForString, which gives PPTP for text it does
// not recognise.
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
    // Reached for "PPTP" and equally for unknown or empty text, for example when the pop-up has no
    // current item.
    return VPNProtocol::PPTP;
}

QWidget* MenuViewController::loadView() {
    auto* root = new ClickableView;
    setupUi(root);
    Log::line("loadView");
    return root;
}

void MenuViewController::viewDidLoad() {
    protocolPopup->clear();
    protocolPopup->addItems(titles());
    // The cast relies on loadView making the root a ClickableView; change the two together.
    static_cast<ClickableView*>(view())->setListener(this);

    menuView->setAutoFillBackground(true);
    QPalette palette = menuView->palette();
    palette.setColor(QPalette::Window, AppColors::menuBackgroundColor());
    menuView->setPalette(palette);
    auto* shadow = new QGraphicsDropShadowEffect(menuView);
    shadow->setColor(Qt::black);
    // With no offset the blur spreads evenly around the panel.
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(10.0);
    menuView->setGraphicsEffect(shadow);

    serversTable->setModel(serverRows_);
    serversTable->setItemDelegate(new ServerMenuDelegate(serversTable));
    serversTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    reloadButton->setIcon(AppImages::named(QStringLiteral("reload")));
    // activated is emitted for the user's choices only, so the refilling of the pop-up in
    // updateDropDownItems does not call protocolSelected again.
    connect(protocolPopup, &QComboBox::activated, this, &MenuViewController::protocolSelected);
    connect(reloadButton, &QPushButton::clicked, this, &MenuViewController::reloadButtonClicked);
    // setModel gives the table a new selection model, so this connection has to come after it.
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

// Moves the chosen protocol to the top and keeps the others in the order of titles(). Choosing
// "OpenVPN TCP" gives "OpenVPN TCP", "PPTP", "L2TP", "OpenVPN UDP". The text is read before
// clear(), which would empty it.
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
    // Each call takes a new number and its callbacks keep a copy. If request 1 is answered after
    // request 2 was made, 1 no longer equals latestListRequest_ and the answer is dropped.
    const quint64 request = ++latestListRequest_;
    QPointer<MenuViewController> self(this);
    RestService::sharedService().getServersByProtocol(
        protocol,
        [self, request](const QList<ServerInfo>& servers) {
            // The null test must come first, as the counter is read through self. The controller
            // may be destroyed while a request is under way.
            if (self.isNull() || request != self->latestListRequest_) {
                return;
            }
            // The model is filled from the event loop, after this callback has returned. With self
            // as the timer's context, the call is dropped if the controller is destroyed before
            // then.
            QTimer::singleShot(0, self,
                               [self, servers] { self->serverRows_->setServers(servers); });
        },
        [self, request](const QString& error) {
            // Errors of outdated requests are logged as well; only their alert is held back.
            Log::notice("Error while getting servers list: %s", error.toUtf8().constData());
            if (self.isNull() || request != self->latestListRequest_) {
                return;
            }
            // Its panel has no parent until the menu is first opened: the alert
            // then goes over the active window.
            runModalAlert(self->view()->parentWidget(),
                          {QStringLiteral("Unable to fetch server list."),
                           isUnreadableReply(error)
                               ? QStringLiteral("The server list sent by the service could not be "
                                                "read. Please try again later.")
                               : QStringLiteral("Kavrin unable to fetch server list. Please check "
                                                "your internet connection.")});
        });
}

const QList<ServerInfo>& MenuViewController::servers() const {
    return serverRows_->servers();
}

// Reports the selected row and clears the selection, so that the same row can be chosen again.
// Clearing emits selectionChanged and re-enters this method, where the empty selection ends the
// inner call. The row number is therefore taken before clearing.
void MenuViewController::cellChangeSelected() {
    const QModelIndexList rows = serversTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const int row = rows.first().row();
    serversTable->clearSelection();
    if (row >= servers().size()) {
        return;
    }
    // A copy, so it stays valid if the listener causes the list to be replaced.
    const ServerInfo server = servers().at(row);
    Log::notice("Selected server: %s", server.description().toUtf8().constData());
    if (EventListener* eventListener = listener_.get()) {
        eventListener->onServerSelected(server);
    }
}

void MenuViewController::onClick(QMouseEvent* event) {
    // The event's position is relative to the root view, while the panel's rect() starts at its
    // own (0, 0), hence the mapping before the test.
    const QPoint inPanel = menuView->mapFrom(view(), event->position().toPoint());
    if (menuView->rect().contains(inPanel)) {
        return;
    }
    if (EventListener* eventListener = listener_.get()) {
        eventListener->onClose();
    }
}

// Needs the view to be made already, since menuView comes from setupUi. The start lies one panel
// width to the left: a panel 300 wide moves from x = -300 to 0. The animation deletes itself when
// it ends, or goes with menuView if that is destroyed first.
void MenuViewController::slideIn() {
    auto* animation = new QPropertyAnimation(menuView, "pos", menuView);
    animation->setDuration(kSlideMilliseconds);
    animation->setStartValue(QPoint(-menuView->width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
