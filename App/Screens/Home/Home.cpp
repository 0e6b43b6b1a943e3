/*
 * Prepares the home screen and answers its controls. On load the server index is settled first,
 * then that server's row is read, and only then is the helper asked about a running tunnel,
 * because the connected display can fall back on that row for its country. The saved protocol and
 * purpose set the pickers, whose texts are copied into labels. A ChangeServer notification reads
 * and shows the row again, while mouse events on the view itself are caught by an event filter.
 */
#include "App/Screens/Home/Home.h"

#include "App/Flags/FlagCache.h"
#include "App/Resources/AppImages.h"
#include "App/Screens/Base/ApplicationExit.h"
#include "App/Source/Models/LeadingInteger.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Log/Log.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>

QWidget* Home::loadView() {
    auto* view = new QWidget();
    setupUi(view);
    return view;
}

void Home::viewDidLoad() {
    AppEngine::viewDidLoad();
    // Must run before readSelectedServer, which turns the index settled here into the sid it looks
    // up.
    pickServer();
    readSelectedServer();
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("ChangeServer"), nullptr,
        [this](const Notification& notification) { receiveTestNotification(notification); });
    runHelperCheck();
    selectSavedItem(BtnHomeProtocol, QStringLiteral("DefaultProtocol"));
    selectSavedItem(BtnHomePurpose, QStringLiteral("DefaultPurpose"));
    // QComboBox::activated fires for the user's choices, not for setCurrentIndex, so the labels
    // have to be filled by hand here.
    HomePurposeLbl->setText(BtnHomePurpose->currentText());
    HomeProtocolLbl->setText(BtnHomeProtocol->currentText());
    showSelectedServer();

    connect(BtnHomePurpose, &QComboBox::activated, this,
            [this] { HomeDoChangePurpose(BtnHomePurpose); });
    connect(BtnHomeProtocol, &QComboBox::activated, this,
            [this] { HomeDoChangeProtocol(BtnHomeProtocol); });
    connect(BtnConnect, &QPushButton::clicked, this, [this] { MakeConnection(BtnConnect); });
    connect(BtnHomeProfile, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("ProfileSague"), BtnHomeProfile); });
    connect(BtnHomeAbout, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("AboutSague"), BtnHomeAbout); });
    // This button asks for confirmation through DoExit, while BtnHomeDisconnectExit leads to
    // another screen by segue.
    connect(BtnHomeExit, &QPushButton::clicked, this, [this] { DoExit(BtnHomeExit); });
    connect(BtnHomeDisconnectExit, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("ExitSague"), BtnHomeDisconnectExit); });
    connect(BtnHomeServers, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("ServersSague"), BtnHomeServers); });
    connect(BtnHomeSettings, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("SettingSague"), BtnHomeSettings); });
    BtnConnect->setIcon(AppImages::named(QStringLiteral("before-connect")));
    view()->installEventFilter(this);
}

// Without a server chosen in this run, the saved default names one; with no
// usable default the first server becomes the default.
void Home::pickServer() {
    Log::notice("Selected Server index is %d", glo()->ServerIndex());
    const int saved =
        leadingDigits(GetSavedValueWithKey(QStringLiteral("DefaultServer")).value_or(QString()));
    Log::notice("Default Server index is %d", saved);
    // Zero means that no server has been chosen yet; a nonzero index wins over the saved default.
    if (glo()->ServerIndex() != 0) {
        return;
    }
    if (saved > 0) {
        glo()->setServerIndex(saved);
        return;
    }
    // Saved and set together, so the stored default and the index in use agree on 1.
    SaveValueswithKey(QStringLiteral("DefaultServer"), QStringLiteral("1"));
    glo()->setServerIndex(1);
}

void Home::readSelectedServer() {
    // Cleared first, so a store call that assigns nothing leaves no server instead of the previous
    // one; showSelectedServer and serverToConnect both test for that.
    selectedServer_.reset();
    const std::string sid = std::to_string(glo()->ServerIndex());
    withStore([this, &sid](DataBase& store) { selectedServer_ = store.getSelectedServers(sid); });
}

void Home::showSelectedServer() {
    if (!selectedServer_) {
        // Without a row, the name and flag already on the screen stay as they are.
        return;
    }
    ServiceText::show(ServerName, QString::fromStdString(selectedServer_->at("country")));
    ServerFlag->setImage(
        FlagCache::shared().pictureOfIso(QString::fromStdString(selectedServer_->at("iso"))));
}

void Home::selectSavedItem(QComboBox* picker, const QString& key) {
    const int index = leadingDigits(GetSavedValueWithKey(key).value_or(QString()));
    // An index past the end leaves the picker's current item alone: with 4 items, 3 is taken and 4
    // is ignored.
    if (index < picker->count()) {
        picker->setCurrentIndex(index);
    }
}

void Home::receiveTestNotification(const Notification& notification) {
    if (notification.name != QStringLiteral("ChangeServer")) {
        return;
    }
    readSelectedServer();
    showSelectedServer();
}

void Home::HomeDoChangePurpose(QObject*) {
    HomePurposeLbl->setText(BtnHomePurpose->currentText());
}

// The label is more than display: serverToConnect reads the protocol back from its text, so it has
// to follow the picker.
void Home::HomeDoChangeProtocol(QObject*) {
    HomeProtocolLbl->setText(BtnHomeProtocol->currentText());
}

// Leaves a running tunnel up under the helper on purpose.
void Home::DoExit(QObject*) {
    runConfirmationSheet(QStringLiteral("Do you really want to exit."),
                         {QStringLiteral("Exit"), QStringLiteral("Cancel")},
                         [] { endApplication(0); });
}

// Presses on the screen itself, not on its controls.
bool Home::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Log::line("Mouse Down");
        if (connected_) {
            runConfirmationSheet(QStringLiteral("Please, disconnect the vpn first."),
                                 {QStringLiteral("OK")}, [] {});
        }
        // Returning true consumes the event, so the view's own mouse handling does not see it;
        // event types not listed here pass through with false.
        return true;
    case QEvent::MouseButtonRelease:
        Log::line("Mouse Up");
        return true;
    case QEvent::MouseMove:
        Log::line("Mouse Dragged");
        return true;
    default:
        return false;
    }
}
