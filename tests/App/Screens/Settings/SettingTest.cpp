// The classic settings screen against a real store file and real saved values
// in a home of their own: the default server, the pickers' saved indexes and
// the alternate URL list.
#include "App/Screens/Settings/Setting.h"
#include "App/Screens/AlternateUrlDelegate.h"
#include "App/Screens/Home/Home.h"
#include "Platform/Storyboard/Storyboard.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/screens/ClassicStoryboard.h"
#include "tests/support/screens/ScreenStoreTest.h"
#include "tests/support/store/StoreFixture.h"
#include "tests/support/widgets/AlertCatcher.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <cstdlib>

namespace {

// Sets up four servers and two alternate URLs for each test. The ids have gaps on purpose of the
// checks: a server's id never equals its position in the picker, so a saved id cannot be mistaken
// for an index.
class SettingTest : public ScreenStoreTest {
protected:
    void SetUp() override {
        // Two servers of one country, the second with another flag.
        startWith({{"1", "Sweden", "se"},
                   {"4", "Japan", "jp"},
                   {"7", "Japan", "cl"},
                   {"9", "Chile", "cl"}});
        DataBase store(storeFile().string());
        // The tests count on this order: "one" is row 0 of the URL list and "two" is row 1.
        store.InsertURL("https://one.example.com");
        store.InsertURL("https://two.example.com");
    }

    // Reads the file through a DataBase of its own, so the result is what was really stored, not
    // what the screen holds in memory.
    static QStringList storedUrls() {
        QStringList urls;
        for (const std::string& url : DataBase(storeFile().string()).GetUrls()) {
            urls << QString::fromStdString(url);
        }
        return urls;
    }

    // Where the remove button of a row is drawn, in the viewport.
    static QRect removeButtonOf(Setting& screen, int row) {
        auto* rows = qobject_cast<AlternateUrlDelegate*>(screen.UrlList->itemDelegate());
        // ASSERT_NE needs a function returning void, so a missing delegate is recorded here and
        // answered with an empty rectangle, which is not valid.
        EXPECT_NE(rows, nullptr);
        const QRect area = screen.UrlList->visualRect(screen.UrlList->model()->index(row, 0));
        return rows ? rows->removeButtonArea(area) : QRect();
    }
};

TEST_F(SettingTest, LoadingShowsTheSavedDefaultServerWhereverItIs) {
    // The last three rows must look alike on screen: nothing saved, an id that no server has, and
    // a value that is not a number.
    const struct {
        std::optional<const char*> savedDefault;
        const char* shown;
        bool flagShown;
    } table[] = {
        {"1", "Sweden", true},
        {"9", "Chile", true},
        {std::nullopt, "No default server", false},
        {"5", "No default server", false},
        {"x", "No default server", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.savedDefault.value_or("(nothing)"));
        // Runs again for each table row, on top of the call made by the framework. The row with
        // nothing saved depends on it, since the row before has saved "9".
        SetUp();
        if (row.savedDefault) {
            QSettings().setValue(QStringLiteral("DefaultServer"),
                                 QString::fromLatin1(*row.savedDefault));
        }
        Setting screen;
        // The controls are read after view() has been called, here and in the other tests.
        screen.view();
        EXPECT_EQ(screen.SettingServerName->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(!screen.SettingServerFlag->image().isNull(), row.flagShown);
        ASSERT_EQ(screen.SettingCountryList->count(), 4);
        // Each item carries its server's id as data: position 3 is Chile, with id 9.
        EXPECT_EQ(screen.SettingCountryList->itemData(3).toString(), QStringLiteral("9"));
        // Loading selects nothing: the label, not the box, shows the default.
        EXPECT_EQ(screen.SettingCountryList->currentIndex(), -1);
        // Loading must not write either: an id that matches no server stays saved as it was, and a
        // missing value stays missing.
        EXPECT_EQ(saved("DefaultServer"),
                  row.savedDefault ? std::optional<QString>(QString::fromLatin1(*row.savedDefault))
                                   : std::nullopt);
    }
}

TEST_F(SettingTest, PickingSavesTheServerIdAndThePickersIndexes) {
    Setting screen;
    screen.view();
    CapturedLog log;
    screen.SettingCountryList->setCurrentIndex(2);
    // The index is set in code and the handler is then called with the box, standing in for a
    // person's pick.
    screen.SettingSetCountry(screen.SettingCountryList);
    // Position 2 is the second Japan, so its id 7 is saved, not the 2.
    EXPECT_EQ(saved("DefaultServer"), QStringLiteral("7"));
    EXPECT_EQ(screen.SettingServerName->text(), QStringLiteral("Japan"));
    EXPECT_TRUE(log.has("Default server id 7"));
    // Both Japanese servers show the first one's flag.
    const QImage secondJapan = screen.SettingServerFlag->image();
    screen.SettingCountryList->setCurrentIndex(1);
    screen.SettingSetCountry(screen.SettingCountryList);
    EXPECT_EQ(saved("DefaultServer"), QStringLiteral("4"));
    EXPECT_EQ(screen.SettingServerFlag->image(), secondJapan);
    screen.SettingCountryList->setCurrentIndex(3);
    screen.SettingSetCountry(screen.SettingCountryList);
    // Chile has the flag "cl", which the second Japan also has in the store. Had that server shown
    // its own flag, these two pictures would be equal, so this line backs up the comparison above.
    EXPECT_NE(screen.SettingServerFlag->image(), secondJapan);

    screen.SettingProtocolList->setCurrentIndex(2);
    screen.SettingSetProtocol(screen.SettingProtocolList);
    // The protocol and purpose pickers save the position as text, unlike the server picker, which
    // saves an id.
    EXPECT_EQ(saved("DefaultProtocol"), QStringLiteral("2"));
    EXPECT_EQ(screen.SettingProtocolLbl->text(), QStringLiteral("TCP"));
    EXPECT_TRUE(log.has("Protocol TAg 2"));
    screen.SettingPurposeList->setCurrentIndex(3);
    screen.SettingSetPurpose(screen.SettingPurposeList);
    EXPECT_EQ(saved("DefaultPurpose"), QStringLiteral("3"));
    EXPECT_TRUE(log.has("Purpose TAg 3"));
}

// The home screen applies the saved indexes to its own pickers.
TEST_F(SettingTest, PickersListTheHomeScreensItemsInItsOrder) {
    Setting settings;
    settings.view();
    Home home;
    home.view();
    // A saved "2" has to mean the same item on both screens, so texts are compared position by
    // position.
    const std::pair<QComboBox*, QComboBox*> pairs[] = {
        {settings.SettingProtocolList, home.BtnHomeProtocol},
        {settings.SettingPurposeList, home.BtnHomePurpose}};
    for (const auto& [ours, homes] : pairs) {
        // Checked first because the loop uses this screen's count to read the home screen's items.
        ASSERT_EQ(ours->count(), homes->count());
        for (int item = 0; item < ours->count(); ++item) {
            EXPECT_EQ(ours->itemText(item), homes->itemText(item));
        }
    }
}

TEST_F(SettingTest, AddingAndRemovingAlternateUrls) {
    const QStringList stored = {QStringLiteral("https://one.example.com"),
                                QStringLiteral("https://two.example.com")};
    const struct {
        const char* entry;
        QStringList urlsAfter;
        // An empty text means that the label must end up cleared; a null log line below means that
        // the log is not checked.
        const char* error;
        const char* entryAfter;
        const char* logged;
    } table[] = {
        {"", stored, "Alternate URL is empty", "", nullptr},
        {"not a url", stored, "Alternate URL is not in correct format", "not a url", nullptr},
        {"https://three.example.com",
         stored + QStringList{QStringLiteral("https://three.example.com")}, "", "", nullptr},
        {"https://one.example.com", stored, "", "", "Error is Error Inserting URL"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.entry);
        // Each row needs the two stored URLs again: the third row adds one that the fourth must
        // not find.
        SetUp();
        Setting screen;
        screen.view();
        // Puts a message there beforehand, so an empty label afterwards shows that it was cleared
        // and not just never set.
        screen.SettingsURlError->setText(QStringLiteral("old message"));
        screen.SettingNewURL->setText(QString::fromLatin1(row.entry));
        CapturedLog log;
        screen.DoAddNewURL(nullptr);
        // The screen's list, the table's model and the store file are checked separately, since a
        // change could reach one and miss another.
        EXPECT_EQ(screen.urls(), row.urlsAfter);
        EXPECT_EQ(screen.UrlList->model()->rowCount(), row.urlsAfter.size());
        if (*row.error) {
            EXPECT_EQ(screen.SettingsURlError->text(), QString::fromLatin1(row.error));
        } else {
            EXPECT_EQ(screen.SettingsURlError->text(), QString());
        }
        // A malformed entry stays in the field for correction. A URL already stored clears the
        // field like an added one, and its failed insert shows in the log alone.
        EXPECT_EQ(screen.SettingNewURL->text(), QString::fromLatin1(row.entryAfter));
        if (row.logged) {
            EXPECT_TRUE(log.has(row.logged));
        }
        EXPECT_EQ(storedUrls(), row.urlsAfter);
    }
}

// Another connection holds the store for writing: the refused URL is told in
// the words of every store failure, and the list stays as it was.
TEST_F(SettingTest, AnAlternateUrlTheStoreCannotWriteIsTold) {
    const QStringList stored = {QStringLiteral("https://one.example.com"),
                                QStringLiteral("https://two.example.com")};
    Setting screen;
    screen.view();
    AlertCatcher alerts;
    screen.SettingNewURL->setText(QStringLiteral("https://three.example.com"));
    {
        // The lock lasts for this block, so it is released before the store is read again below.
        WriteLock lock(storeFile().string());
        screen.DoAddNewURL(nullptr);
    }
    ASSERT_EQ(alerts.caught().size(), 1U);
    EXPECT_EQ(alerts.caught().front().text,
              QStringLiteral("The server list could not be read or saved (Error Inserting URL)."));
    EXPECT_EQ(screen.urls(), stored);
    EXPECT_EQ(storedUrls(), stored);
    // The refused URL stays in the field, so it can be sent again without retyping.
    EXPECT_EQ(screen.SettingNewURL->text(), QStringLiteral("https://three.example.com"));
}

// Only a press and release on the button removes: not a click on the URL's
// text, nor a press on the button released away from it.
TEST_F(SettingTest, RemovingARowDeletesExactlyItsUrl) {
    Setting screen;
    screen.view()->show();
    // Row rectangles and mouse positions are both in viewport coordinates, so the events go to the
    // viewport and not to the table.
    QWidget* rows = screen.UrlList->viewport();
    const QRect button = removeButtonOf(screen, 0);
    ASSERT_TRUE(button.isValid());
    // 40 pixels left of the button at the same height, which is on the row's text.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(button.x() - 40, button.center().y()));
    QTest::mousePress(rows, Qt::LeftButton, {}, button.center());
    // The release lands on the next row's button, so neither row may go: press and release must
    // hit the same one.
    QTest::mouseRelease(rows, Qt::LeftButton, {}, removeButtonOf(screen, 1).center());
    EXPECT_EQ(storedUrls().size(), 2);
    QTest::mouseClick(rows, Qt::LeftButton, {}, button.center());
    EXPECT_EQ(screen.urls(), QStringList{QStringLiteral("https://two.example.com")});
    EXPECT_EQ(screen.UrlList->model()->rowCount(), 1);
    EXPECT_EQ(storedUrls(), QStringList{QStringLiteral("https://two.example.com")});
    // From here on the test prepares a picture: a second screen with a default server saved and an
    // entry put through the add step.
    QSettings().setValue(QStringLiteral("DefaultServer"), QStringLiteral("9"));
    Setting shown;
    shown.view()->resize(440, 520);
    shown.SettingNewURL->setText(QStringLiteral("nope"));
    shown.DoAddNewURL(nullptr);
    saveScreenshot(shown.view(), QStringLiteral("setting"));
}

// Without a mouse: the arrows pick a row, and Space or Delete presses that
// row's Remove; other keys remove nothing.
TEST_F(SettingTest, TheKeyboardRemovesTheCurrentRowsUrl) {
    Setting screen;
    screen.view()->show();
    QTableView* list = screen.UrlList;
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_A);
    // Space with Ctrl held does not count as a press, so both URLs are still there.
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(storedUrls().size(), 2);
    // Moves from row 0 to row 1, so Space removes "two" and leaves "one".
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(storedUrls(), QStringList{QStringLiteral("https://one.example.com")});
    EXPECT_EQ(screen.urls(), storedUrls());
    // Sets the current row again, so the Delete check does not depend on where the removal left
    // it.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(storedUrls().isEmpty());
    EXPECT_EQ(list->model()->rowCount(), 0);
}

// The settings screen, and the exit that disconnects first, open from the
// home screen's buttons as sheets.
TEST_F(SettingTest, HomesButtonsOpenTheirScreensAsSheets) {
    const struct {
        // A pointer to member, because every pass builds a new Home and the button can be named
        // before that object exists.
        QPushButton* Home::*button;
        const char* screen;
    } buttons[] = {
        {&Home::BtnHomeSettings, "Setting"},
        {&Home::BtnHomeDisconnectExit, "Exit"},
    };
    for (const auto& row : buttons) {
        SCOPED_TRACE(row.screen);
        QString error;
        std::unique_ptr<Storyboard> storyboard = makeClassicStoryboard(error);
        ASSERT_TRUE(storyboard) << error.toStdString();
        StoryboardWindowController* window = storyboard->showScene(QStringLiteral("Home"));
        auto* home = qobject_cast<Home*>(window->contentViewController());
        ASSERT_NE(home, nullptr);
        (home->*row.button)->click();
        auto* sheet = window->window()->findChild<QDialog*>();
        ASSERT_NE(sheet, nullptr);
        // Looked up by the base class so that whichever screen opened is found; the class name
        // then tells whether it is the right one.
        auto* screen = sheet->findChild<AppEngine*>();
        ASSERT_NE(screen, nullptr);
        EXPECT_STREQ(screen->metaObject()->className(), row.screen);
        // Closes the window while its storyboard still exists; the next pass starts with a new
        // one.
        window->window()->close();
    }
}

} // namespace
