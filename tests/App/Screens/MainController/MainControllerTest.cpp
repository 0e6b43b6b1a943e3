// The all-in-one main screen: load step, panels, button states and the
// connect button's refusals, against a real store file in a folder of its own.
#include "App/Screens/MainController.h"
#include "App/Screens/AlternateUrlDelegate.h"
#include "Platform/Log/Log.h"
#include "ServiceAddresses.h"
#include "tests/support/files/TestHome.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/OpenedPages.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <mutex>

namespace {

// Drives the all-in-one screen by direct calls and by mouse and key events, then compares its
// widgets, its public lists and the store file. Each test fills a store under its own home before
// it constructs the screen, so that loading finds three known servers and one URL. Log lines are
// captured into the fixture, which makes refusals visible that leave the widgets as they were.
// Free helper functions turn panels, URL rows and server rows into plain lists, so that one
// comparison covers both content and order.
class MainControllerTest : public testing::Test {
protected:
    void SetUp() override {
        Log::setCaptureSink([this](const std::string& line) {
            // The lock allows a line to be logged from another thread while the test looks through
            // the list.
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
    }
    // The sink holds a pointer to this fixture, so it has to be replaced before the fixture's
    // members are destroyed.
    void TearDown() override { Log::setCaptureSink({}); }

    // A store with three servers, the second a favourite, and one alternate URL.
    void fillStore() {
        std::filesystem::create_directories(home / "Documents");
        DataBase store((home / "Documents/Servers.db").string());
        store.createTableNamed();
        // Inserted out of order on purpose: tests that expect 1, 2, 3 then show that the order
        // does not come from insertion.
        for (const char* sid : {"3", "1", "2"}) {
            const std::string country = std::string("Country ") + sid;
            store.insertServer(sid, country, "10.77.0.1", "1194", "", "1", "1", "1", "1", "0", "0",
                               "0", "0", "0", "0", "0", "1", "0", "se", "1");
        }
        store.SetFav("2");
        store.InsertURL("https://alternate.example/");
    }

    // Compares whole lines, not parts: "server id is 1" is not found by a line that reads "server
    // id is 12".
    bool logged(const std::string& text) {
        std::lock_guard lock(mutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // The store lives in its Documents folder.
    TestHome home;
    // Guards the captured lines between the sink and logged().
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Lists the panels that are not explicitly hidden, in the order of Screen. isHidden() is used
// because isVisible() would also be false for a panel whose window is not shown. The latency panel
// is not part of Screen, so it does not appear here and needs checks of its own.
std::vector<QWidget*> visiblePanels(MainController& screen) {
    std::vector<QWidget*> visible;
    for (const QPointer<QWidget>& panel : screen.Screen) {
        if (!panel->isHidden()) {
            visible.push_back(panel);
        }
    }
    return visible;
}

} // namespace

TEST_F(MainControllerTest, LoadWithStoredServersFillsListsPickerAndUrlsAndStylesTitles) {
    fillStore();
    MainController screen;
    QWidget* view = screen.view();
    view->show();
    ASSERT_TRUE(screen.DB);
    // The index counts from 0 during a latency pass, so -1 lies before the first server.
    EXPECT_EQ(screen.ServerIndex, -1);
    ASSERT_EQ(screen.AllServers.size(), 3u);
    EXPECT_EQ(screen.FavServers.size(), 1u);
    EXPECT_TRUE(screen.RecentServers.empty());
    EXPECT_EQ(screen.URLs, QStringList{QStringLiteral("https://alternate.example/")});
    // Entry 0 belongs to no server; the three servers follow at 1 to 3, which makes four entries
    // and lets the loop use the sid as the index.
    ASSERT_EQ(screen.SettingCountryList->count(), 4);
    for (int sid = 1; sid <= 3; ++sid) {
        EXPECT_EQ(screen.SettingCountryList->itemText(sid), QStringLiteral("Country %1").arg(sid));
    }
    EXPECT_EQ(screen.Screen.size(), 9);
    EXPECT_FALSE(screen.Screen.contains(screen.PingView));
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.LoginView});

    for (QWidget* white : {static_cast<QWidget*>(screen.BtnLoginRememberMe),
                           static_cast<QWidget*>(screen.BtnHomePurpose),
                           static_cast<QWidget*>(screen.BtnHomeProtocol)}) {
        EXPECT_EQ(white->palette().color(QPalette::ButtonText), QColor(Qt::white))
            << white->objectName().toStdString();
    }
    for (QWidget* green : {static_cast<QWidget*>(screen.BtnLoginFreeSignup),
                           static_cast<QWidget*>(screen.BtnLoginForgotPassword)}) {
        EXPECT_EQ(green->palette().color(QPalette::ButtonText), QColor(0, 255, 0))
            << green->objectName().toStdString();
        EXPECT_EQ(green->font().pointSize(), 10) << "the interface file's font is kept";
    }
    const QColor shade = screen.PingView->palette().color(QPalette::Window);
    // rgb() leaves the alpha out, so the tint and the transparency are checked separately.
    EXPECT_EQ(shade.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(shade.alphaF(), 0.4, 0.01);
    EXPECT_TRUE(screen.PingView->isHidden());
    saveScreenshot(view, QStringLiteral("all-in-one-login"));

    // The settings panel's server picker sets its own name and flag only.
    screen.SettingCountryList->setCurrentIndex(1);
    // The handler is called directly with the picker as its argument, so the result does not
    // depend on whether a change of index made by code reaches it.
    screen.SettingSetCountry(screen.SettingCountryList);
    EXPECT_EQ(screen.SettingServerName->text(), QStringLiteral("Country 1"));
    EXPECT_FALSE(screen.SettingServerFlag->image().isNull());
    EXPECT_FALSE(screen.SelectedServer);
    // Entry 0 after a real server shows that the earlier flag is cleared and not left standing.
    screen.SettingCountryList->setCurrentIndex(0);
    screen.SettingSetCountry(screen.SettingCountryList);
    EXPECT_TRUE(screen.SettingServerFlag->image().isNull()) << "no stored server of that name";
}

TEST_F(MainControllerTest, NavigationShowsOnePanelAndLeavesTheLatencyPanelAlone) {
    fillStore();
    MainController screen;
    screen.view()->show();
    // Shown beforehand so that a navigation step which hid it along with the other panels would be
    // noticed.
    screen.PingView->setHidden(false);
    // Pairs each navigation method with the one panel it must leave visible. Member pointers let
    // the loop run on a single screen, so every row after the first also proves that the previous
    // row's panel was hidden.
    const struct {
        void (MainController::*action)(QObject*);
        QWidget* MainController::*panel;
        const char* name;
    } table[] = {
        {&MainController::GoSettings, &MainController::SettingView, "settings"},
        {&MainController::GoHome, &MainController::HomeView, "home"},
        {&MainController::GoInfo, &MainController::AboutUsView, "about"},
        {&MainController::GoAccounts, &MainController::UpgradeView, "account"},
        {&MainController::HomeGetServer, &MainController::ServerView, "servers"},
        {&MainController::LoginDoSignup, &MainController::SignupView, "signup"},
    };
    for (const auto& row : table) {
        (screen.*row.action)(nullptr);
        EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.*row.panel}) << row.name;
        EXPECT_FALSE(screen.PingView->isHidden()) << row.name;
        // Hidden for the picture only, then shown again so that the next row starts from the same
        // state.
        screen.PingView->setHidden(true);
        saveScreenshot(screen.view(), QStringLiteral("all-in-one-%1").arg(row.name));
        screen.PingView->setHidden(false);
    }
    // The last row left the sign-up panel open, and neither of these two calls may move away from
    // it.
    screen.DoUpgrade(nullptr);
    screen.DoSignout(nullptr);
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.SignupView});
    // FAQ and support open the website's home page at once and change no panel.
    OpenedPages opened;
    screen.GoFAQs(screen.BtnFaq);
    screen.GoSupport(screen.BtnSupport);
    const QUrl website(QString::fromUtf8(kWebsiteURL));
    EXPECT_EQ(opened.pages, (QList<QUrl>{website, website}));
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.SignupView});
    // From sign-up and after logging out, the way back is the sign-in panel.
    QTest::mouseClick(screen.BtnSignupSignIn, Qt::LeftButton);
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.LoginView});
    // Opening the account panel first means the sign-in panel seen afterwards can only come from
    // the log-out click.
    screen.GoAccounts(nullptr);
    QTest::mouseClick(screen.BtnLogout, Qt::LeftButton);
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.LoginView});
}

TEST_F(MainControllerTest, EnableButtonsFollowsTheConnectionState) {
    fillStore();
    MainController screen;
    screen.view();
    const QList<QWidget*> governed = {
        screen.BtnFaq,         screen.BtnAboutUs,      screen.BtnSupport,   screen.BtnProfile,
        screen.BtnHomePurpose, screen.BtnHomeProtocol, screen.BtnHomeServer};
    // Connected comes first, so the second round has to enable the buttons again; the other order
    // could pass its first round on the buttons' initial state.
    for (const bool connected : {true, false}) {
        // setConnected() supplies the state and EnableButtons() applies it to the widgets, so the
        // call order matters.
        screen.setConnected(connected);
        screen.EnableButtons();
        for (QWidget* button : governed) {
            EXPECT_EQ(button->isEnabled(), !connected) << button->objectName().toStdString();
        }
        EXPECT_TRUE(screen.BtnExit->isEnabled());
        EXPECT_TRUE(screen.BtnSettings->isEnabled());
        EXPECT_TRUE(screen.BtnHome->isEnabled()) << "the way back to the power button";
    }
}

TEST_F(MainControllerTest, ConnectWithoutServerOrKnownProtocolSendsNothingAndReturnsAtOnce) {
    fillStore();
    MainController screen;
    screen.view()->show();
    screen.GoHome(nullptr);
    // No server is chosen yet. The connect button still showing and the animation still hidden
    // mean that the attempt ended before any connecting state was displayed.
    screen.MakeConnection(screen.BtnConnect);
    EXPECT_TRUE(logged("Server not selected"));
    EXPECT_FALSE(screen.BtnConnect->isHidden());
    EXPECT_TRUE(screen.ConnectionAnimation->isHidden());

    // Gets past the first refusal, so that the next attempt reaches the protocol check. Choosing
    // also puts the server in the recent list.
    screen.chooseServer("1");
    ASSERT_TRUE(screen.SelectedServer);
    EXPECT_EQ(screen.ServerName->text(), QStringLiteral("Country 1"));
    EXPECT_EQ(screen.RecentServers.size(), 1u);
    // MakeConnection() takes the protocol from this label's text, so an unknown name can be set
    // here directly.
    screen.HomeProtocolLbl->setText(QStringLiteral("OpenVPN UDP"));
    screen.MakeConnection(screen.BtnConnect);
    EXPECT_TRUE(logged("Unknown protocol OpenVPN UDP"));
    // Would be logged if the unknown name were treated as protocol 3 instead of being refused.
    EXPECT_FALSE(logged("current protocol is 3"));
    EXPECT_FALSE(screen.BtnConnect->isHidden());
    EXPECT_TRUE(screen.ConnectionAnimation->isHidden());
    EXPECT_FALSE(screen.connected());
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-home-chosen"));
}

TEST_F(MainControllerTest, ExitAppEndsWithStatusOne) {
    // In this style the child process starts the test program afresh and runs this test up to the
    // statement, instead of going on from a bare fork. The store is therefore filled in the child
    // as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fillStore();
    // The screen is built inside the statement, so it exists only in the child that exits. The
    // empty pattern accepts whatever the child writes to standard error.
    EXPECT_EXIT(
        {
            MainController screen;
            screen.view();
            screen.ExitApp(nullptr);
        },
        testing::ExitedWithCode(1), "");
}

// A long alert (a full disk's) wraps inside the window, light on dark like the screen.
TEST_F(MainControllerTest, AnAlertStaysInsideTheWindowInTheScreensColours) {
    fillStore();
    MainController screen;
    // In a window of its own, as the application shows it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the screen fills the window, so the window's width below is also the
    // screen's.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen.view());
    window.show();
    AlertCatcher alerts;
    int boxWidth = 0;
    QColor textColour;
    // Width and colour have to be taken while the box is up; afterwards only the values copied
    // into these locals remain.
    alerts.setWhileShown([&](QMessageBox* box) {
        boxWidth = box->frameGeometry().width();
        // Qt gives the text label inside a QMessageBox this object name.
        const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        textColour = label->palette().color(QPalette::WindowText);
        saveScreenshot(screen.view()->window(), QStringLiteral("all-in-one-long-alert"), box);
    });
    // The folder name is 23 characters repeated 8 times, a run of 184 without a space, which tests
    // more than wrapping between words.
    screen.ShowAlertMessage(
        QStringLiteral("Error Inserting/Updating Table: database or disk is full. ").repeated(4) +
        QStringLiteral("/home/") + QStringLiteral("a-very-long-folder-name").repeated(8));
    ASSERT_EQ(alerts.caught().size(), 1u);
    // Still 0 if the callback did not run, in which case the upper bound alone would pass.
    EXPECT_GT(boxWidth, 0);
    EXPECT_LE(boxWidth, window.width());
    EXPECT_EQ(textColour, QColor(Qt::white));
}

TEST_F(MainControllerTest, ShowPasswordKeepsBothFieldsOnTheTypedText) {
    fillStore();
    MainController screen;
    screen.view()->show();
    QTest::keyClicks(screen.LoginPasswordSecTxt, QStringLiteral("first"));
    // Checked stands for the concealed state, so the first click unchecks the button and reveals
    // the password.
    ASSERT_TRUE(screen.BtnLoginShowPassword->isChecked());
    QTest::mouseClick(screen.BtnLoginShowPassword, Qt::LeftButton);
    EXPECT_FALSE(screen.LoginPasswordTxt->isHidden());
    EXPECT_EQ(screen.LoginPasswordTxt->text(), QStringLiteral("first"));
    // While the plain field is shown, the other one keeps its text but draws it fully transparent;
    // the second click gives it back its white.
    EXPECT_EQ(screen.LoginPasswordSecTxt->palette().color(QPalette::Text).alpha(), 0);
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-login-password-shown"));
    QTest::mouseClick(screen.BtnLoginShowPassword, Qt::LeftButton);
    EXPECT_TRUE(screen.LoginPasswordTxt->isHidden());
    EXPECT_EQ(screen.LoginPasswordSecTxt->palette().color(QPalette::Text), QColor(Qt::white));
    // Typed while the plain field is hidden: "-second" must still reach it and make
    // "first-second".
    QTest::keyClicks(screen.LoginPasswordSecTxt, QStringLiteral("-second"));
    EXPECT_EQ(screen.LoginPasswordTxt->text(), QStringLiteral("first-second"));

    QTest::mouseClick(screen.BtnLoginShowPassword, Qt::LeftButton);
    EXPECT_TRUE(screen.LoginPasswordTxt->focusPolicy() & Qt::ClickFocus)
        << "the shown field takes the keys";
    // Now the copying is tested the other way, from the plain field. End puts the cursor last,
    // Backspace leaves "first-secon" and the typed D makes "first-seconD" in both fields.
    QTest::keyClick(screen.LoginPasswordTxt, Qt::Key_End);
    QTest::keyClick(screen.LoginPasswordTxt, Qt::Key_Backspace);
    QTest::keyClicks(screen.LoginPasswordTxt, QStringLiteral("D"));
    EXPECT_EQ(screen.LoginPasswordTxt->text(), QStringLiteral("first-seconD"));
    EXPECT_EQ(screen.LoginPasswordSecTxt->text(), QStringLiteral("first-seconD"));
}

namespace {

// Opens the store file through an object of its own, so the result is what was written and not
// what the screen holds in memory.
QStringList storedUrls(const TestFolder& home) {
    DataBase store((home / "Documents/Servers.db").string());
    QStringList urls;
    for (const std::string& url : store.GetUrls()) {
        urls << QString::fromStdString(url);
    }
    return urls;
}

// The texts the table's rows are drawn with, in row order.
QStringList shownUrls(MainController& screen) {
    QStringList shown;
    QAbstractItemModel* model = screen.UrlList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->index(row, 0).data().toString();
    }
    return shown;
}

} // namespace

TEST_F(MainControllerTest, AlternateUrlsAreCheckedAddedOnceAndRemovedByTheirRow) {
    fillStore();
    MainController screen;
    screen.view()->show();
    screen.GoSettings(nullptr);
    const QString stored = QStringLiteral("https://alternate.example/");
    const QString added = QStringLiteral("https://second.example/path");
    EXPECT_EQ(screen.UrlList->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("URL"));
    // The rows run in order on one screen and build on each other: the fifth is a duplicate only
    // because the fourth stored the same URL. A badly formed entry stays in the field, while an
    // accepted or already stored one is cleared.
    const struct {
        QString entry;
        QString message;
        QString entryAfter;
        QStringList urls;
    } table[] = {
        {QString(), QStringLiteral("Alternate URL is empty"), QString(), {stored}},
        {QStringLiteral("ftp://second.example/"),
         QStringLiteral("Alternate URL is not in correct format"),
         QStringLiteral("ftp://second.example/"),
         {stored}},
        {QStringLiteral("https://second example/"),
         QStringLiteral("Alternate URL is not in correct format"),
         QStringLiteral("https://second example/"),
         {stored}},
        {added, QString(), QString(), {stored, added}},
        // Stored already: refused by the store, logged, the entry cleared.
        {added, QString(), QString(), {stored, added}},
    };
    for (const auto& row : table) {
        screen.SettingNewURL->setText(row.entry);
        QTest::mouseClick(screen.BtnAddURL, Qt::LeftButton);
        // The file, the screen's list and the drawn table must agree after each press. Joined into
        // one string, a mismatch prints as readable text.
        const std::string urls = row.urls.join(' ').toStdString();
        EXPECT_EQ(screen.SettingsURlError->text().toStdString(), row.message.toStdString())
            << row.entry.toStdString();
        EXPECT_EQ(screen.SettingNewURL->text().toStdString(), row.entryAfter.toStdString());
        EXPECT_EQ(storedUrls(home).join(' ').toStdString(), urls) << row.entry.toStdString();
        EXPECT_EQ(screen.URLs.join(' ').toStdString(), urls) << row.entry.toStdString();
        EXPECT_EQ(shownUrls(screen).join(' ').toStdString(), urls) << row.entry.toStdString();
    }
    // The duplicate leaves no message on the screen, so the log is where its refusal shows.
    // rfind() with position 0 matches only at the start of a line.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Error is ", 0) == 0;
    }));
    EXPECT_EQ(screen.UrlList->rowHeight(1), 50);
    screen.SettingNewURL->setText(QStringLiteral("ftp://second.example/"));
    screen.DoAddNewURL(nullptr);
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-settings-urls"));

    auto* rows = qobject_cast<AlternateUrlDelegate*>(screen.UrlList->itemDelegate());
    ASSERT_NE(rows, nullptr);
    const QRect first = screen.UrlList->visualRect(screen.UrlList->model()->index(0, 0));
    // The delegate says where the remove button lies within a row, so the click goes to the
    // viewport at that spot. Clicking in row 0 must remove the first URL and keep the second,
    // which shows that the row decides.
    QTest::mouseClick(screen.UrlList->viewport(), Qt::LeftButton, {},
                      rows->removeButtonArea(first).center());
    EXPECT_EQ(storedUrls(home).join(' ').toStdString(), added.toStdString());
    EXPECT_EQ(shownUrls(screen).join(' ').toStdString(), added.toStdString());
    EXPECT_TRUE(logged(stored.toStdString()));
}

namespace {

// The table's rows as a header text in brackets or the sid of the server.
std::vector<std::string> serverRows(MainController& screen) {
    std::vector<std::string> rows;
    QAbstractItemModel* model = screen.ServerList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex first = model->index(row, 0);
        // Header rows and server rows share one model; this role tells them apart, and only for
        // the others is the sid read.
        if (first.data(SectionedServerTableModel::HeaderRole).toBool()) {
            rows.push_back("[" + first.data().toString().toStdString() + "]");
        } else {
            rows.push_back(std::to_string(first.data(SectionedServerTableModel::SidRole).toInt()));
        }
    }
    return rows;
}

// Clicks the middle of a cell in viewport coordinates, so the row has to be within the visible
// part of the table. Row numbers count the header rows too.
void clickCell(MainController& screen, int row, int column) {
    const QRect cell =
        screen.ServerList->visualRect(screen.ServerList->model()->index(row, column));
    QTest::mouseClick(screen.ServerList->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

TEST_F(MainControllerTest, ServerTableChoosesServersAndMarksFavouritesByTheirRow) {
    fillStore();
    MainController screen;
    screen.view()->show();
    screen.HomeGetServer(nullptr);
    using Rows = std::vector<std::string>;
    // No server has been chosen, so there is no recent section. A favourite is listed twice, in
    // its own section and among all servers. Sid 1 is therefore at row 3: header, 2, header, 1.
    EXPECT_EQ(serverRows(screen),
              (Rows{"[Favourite Servers]", "2", "[All Servers]", "1", "2", "3"}));
    QAbstractItemModel* model = screen.ServerList->model();
    EXPECT_EQ(model->index(3, SectionedServerTableModel::NameColumn).data().toString(),
              QStringLiteral("Country 1"));
    // The store holds no measured round trip for this server, and the table shows that as 0.0.
    EXPECT_EQ(model->index(3, SectionedServerTableModel::PingColumn).data().toString(),
              QStringLiteral("0.0"));
    EXPECT_EQ(screen.ServerList->rowHeight(3), 50);
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-server-table"));

    // A header row chooses nothing.
    clickCell(screen, 2, SectionedServerTableModel::NameColumn);
    EXPECT_FALSE(screen.ServerView->isHidden());
    EXPECT_FALSE(screen.SelectedServer);

    clickCell(screen, 3, SectionedServerTableModel::NameColumn);
    // The logged row counts headers while the logged id is the server's sid, so row 3 goes with id
    // 1.
    EXPECT_TRUE(logged("selected server row id is 3"));
    EXPECT_TRUE(logged("server id is 1"));
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.HomeView});
    ASSERT_TRUE(screen.SelectedServer);
    EXPECT_EQ(screen.SelectedServer->at("sid"), "1");
    EXPECT_EQ(screen.ServerName->text(), QStringLiteral("Country 1"));
    // The choice adds a recent section of two rows above all servers, which moves sid 3 from row 5
    // to row 7. The heading's spelling differs from the first listing, and the comparison is
    // exact.
    EXPECT_EQ(serverRows(screen), (Rows{"[Favorite Servers]", "2", "[Recent Servers]", "1",
                                        "[All Servers]", "1", "2", "3"}));

    // Choosing a server switched to the home panel, so the list has to be opened again before its
    // cells can be clicked.
    screen.HomeGetServer(nullptr);
    clickCell(screen, 7, SectionedServerTableModel::FavColumn);
    EXPECT_TRUE(logged("Getted ID is 3"));
    // Unlike a click on the name, a click in the favourite column keeps the server panel open and
    // leaves the recent section as it was.
    EXPECT_EQ(visiblePanels(screen), std::vector<QWidget*>{screen.ServerView});
    EXPECT_EQ(serverRows(screen), (Rows{"[Favorite Servers]", "2", "3", "[Recent Servers]", "1",
                                        "[All Servers]", "1", "2", "3"}));
    // A separate store object reads the mark back from the file, which shows that it was saved and
    // not only drawn.
    DataBase store((home / "Documents/Servers.db").string());
    EXPECT_EQ(store.GetFavStatus("3"), 1);
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-server-table-favourites"));

    // The "Fav" column's header is only logged.
    QHeaderView* header = screen.ServerList->horizontalHeader();
    // The section's position is its left edge in the header's viewport; 4 pixels further in, the
    // click falls inside that column.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(SectionedServerTableModel::FavColumn) + 4, 4));
    EXPECT_TRUE(logged("Btn is working"));
    EXPECT_EQ(store.GetFavStatus("3"), 1);
}
