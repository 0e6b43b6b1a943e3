#include "App/Screens/MainController.h"

#include "App/Screens/StoreCall.h"

#include "App/Resources/AppImages.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"
#include "Platform/Log/Log.h"
#include "Platform/Storyboard/ModalAlert.h"
#include "ServiceAddresses.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QHeaderView>
#include <QListView>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QUrl>

#include <cstdlib>

MainController::MainController(QObject* parent) : StoryboardViewController(parent) {}

MainController::~MainController() = default;

QWidget* MainController::loadView() {
    auto* root = new QWidget;
    setupUi(root);
    connectActions();
    setUpUrlList();
    setUpServerList();
    setUpOrderAndSearch();
    BtnConnect->setIcon(AppImages::named(QStringLiteral("before-connect")));
    return root;
}

void MainController::viewDidLoad() {
    ServerIndex = -1;
    withStore([](DataBase& store) { store.createTableNamed(); });
    Log::notice("unix current time is %d", static_cast<int>(QDateTime::currentSecsSinceEpoch()));
    EnableButtons();
    std::vector<ServerRow> stored;
    withStore([&stored](DataBase& store) { stored = store.getAllServers(); });
    if (!stored.empty()) {
        // The rows just read are those of the table: read once.
        AllServers = std::move(stored);
        withStore([this](DataBase& store) {
            FavServers = store.getFavServers();
            RecentServers = store.getHistoryServers();
            readUrls(store);
        });
        reloadUrlList();
    } else {
        DoRefreshServers(nullptr);
    }
    Screen = {LoginView,   SignupView, ForgotPasswordView, PopupView,  HomeView,
              AboutUsView, ServerView, SettingView,        UpgradeView};
    WhiteButtons = {BtnLoginRememberMe, BtnHomePurpose, BtnHomeProtocol};
    GreenButtons = {BtnLoginFreeSignup, BtnLoginForgotPassword};
    ChangeBtnColors();
    DoBtnGreen();
    QPalette shade = PingView->palette();
    shade.setColor(QPalette::Window, QColor::fromRgbF(1.0, 1.0, 1.0, 0.4));
    PingView->setPalette(shade);
    PingView->setAutoFillBackground(true);
    showServerSections();
    fillCountryPicker();
}

// The picker's items live in a list model: a widget item per server would
// cost more than the whole server table.
void MainController::fillCountryPicker() {
    QStringList items;
    for (int item = 0; item < SettingCountryList->count(); ++item) {
        items.append(SettingCountryList->itemText(item));
    }
    items.reserve(items.size() + static_cast<qsizetype>(AllServers.size()));
    for (const ServerRow& row : AllServers) {
        items.append(ServiceText::bounded(QString::fromStdString(row.at("country"))));
    }
    const QSignalBlocker quiet(SettingCountryList);
    const int selected = SettingCountryList->currentIndex();
    SettingCountryList->setModel(new QStringListModel(items, SettingCountryList));
    SettingCountryList->setCurrentIndex(selected);
    SettingCountryList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(SettingCountryList->view())) {
        list->setUniformItemSizes(true);
    }
}

void MainController::ShowAlertMessage(const QString& text) {
    // In the screen's dark look, which a box of the outer window would not inherit.
    runModalAlert(view()->window(), {text}, view()->styleSheet());
}

void MainController::ExitAllScreens() {
    for (const QPointer<QWidget>& panel : Screen) {
        if (panel) {
            panel->setHidden(true);
        }
    }
}

void MainController::showPanel(QWidget* panel) {
    ExitAllScreens();
    panel->setHidden(false);
}

// Home stays enabled: it leads back to the power button, the only control
// that ends the tunnel, from any panel the user reaches while connected.
void MainController::EnableButtons() {
    const QList<QWidget*> governed = {BtnFaq,         BtnAboutUs,      BtnSupport,   BtnProfile,
                                      BtnHomePurpose, BtnHomeProtocol, BtnHomeServer};
    for (QWidget* button : governed) {
        button->setEnabled(!connected_);
    }
}

// Only the colour of a title changes: the window's style sheet gives the
// rest (font, alignment), so the colour is a rule of the button's own.
void MainController::colourTitles(const QList<QPointer<QWidget>>& buttons, const QColor& colour) {
    for (const QPointer<QWidget>& button : buttons) {
        if (button) {
            button->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        }
    }
}

void MainController::ChangeBtnColors() {
    colourTitles(WhiteButtons, Qt::white);
}

void MainController::DoBtnGreen() {
    colourTitles(GreenButtons, QColor::fromRgbF(0.0, 1.0, 0.0));
}

void MainController::GoHome(QObject*) {
    showPanel(HomeView);
}

void MainController::GoInfo(QObject*) {
    showPanel(AboutUsView);
}

void MainController::GoAccounts(QObject*) {
    showPanel(UpgradeView);
}

void MainController::GoSettings(QObject*) {
    showPanel(SettingView);
}

void MainController::GoFAQs(QObject*) {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(kWebsiteURL)));
}

void MainController::GoSupport(QObject* sender) {
    GoFAQs(sender);
}

// No question and no disconnect: a running tunnel stays up under the helper.
void MainController::ExitApp(QObject*) {
    std::exit(1);
}

// Both tables of the screen have rows 50 points high and no row numbers.
void MainController::showInRowsOfFixedHeight(QTableView* table, QAbstractItemModel& model) {
    table->setModel(&model);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(50);
}

bool MainController::withStore(const std::function<void(DataBase&)>& call) {
    return ::withStore(
        DB, [this](const QString& text) { ShowAlertMessage(text); }, call);
}
