// The classic settings screen against a real store file and real saved values
// in a home of their own: the default server, the pickers' saved indexes and
// the alternate URL list.
#include "App/Screens/Settings/Setting.h"
#include "App/Screens/Home/Home.h"
#include "Platform/Storyboard/Storyboard.h"
#include "tests/App/Screens/ClassicStoryboard.h"
#include "tests/App/Screens/ScreenStoreTest.h"
#include "tests/App/Window/Screenshot.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>

#include <cstdlib>

namespace {

class SettingTest : public ScreenStoreTest {
protected:
    void SetUp() override {
        // Two servers of one country, the second with another flag.
        startWith({{"1", "Sweden", "se"},
                   {"4", "Japan", "jp"},
                   {"7", "Japan", "cl"},
                   {"9", "Chile", "cl"}});
        DataBase store(storeFile().string());
        store.InsertURL("https://one.example.com");
        store.InsertURL("https://two.example.com");
    }

    static QStringList storedUrls() {
        QStringList urls;
        for (const std::string& url : DataBase(storeFile().string()).GetUrls()) {
            urls << QString::fromStdString(url);
        }
        return urls;
    }

    static QAbstractButton* removeButtonOf(Setting& screen, int row) {
        QWidget* cell = screen.UrlList->indexWidget(screen.UrlList->model()->index(row, 0));
        return cell ? cell->findChild<QAbstractButton*>() : nullptr;
    }
};

TEST_F(SettingTest, LoadingShowsTheSavedDefaultServerWhereverItIs) {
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
        SetUp();
        if (row.savedDefault) {
            QSettings().setValue(QStringLiteral("DefaultServer"),
                                 QString::fromLatin1(*row.savedDefault));
        }
        Setting screen;
        screen.view();
        EXPECT_EQ(screen.SettingServerName->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(!screen.SettingServerFlag->image().isNull(), row.flagShown);
        ASSERT_EQ(screen.SettingCountryList->count(), 4);
        EXPECT_EQ(screen.SettingCountryList->itemData(3).toString(), QStringLiteral("9"));
        EXPECT_EQ(screen.SettingCountryList->currentIndex(), -1) << "loading selects nothing";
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
    screen.SettingSetCountry(screen.SettingCountryList);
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
    EXPECT_NE(screen.SettingServerFlag->image(), secondJapan);

    screen.SettingProtocolList->setCurrentIndex(2);
    screen.SettingSetProtocol(screen.SettingProtocolList);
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
    const std::pair<QComboBox*, QComboBox*> pairs[] = {
        {settings.SettingProtocolList, home.BtnHomeProtocol},
        {settings.SettingPurposeList, home.BtnHomePurpose}};
    for (const auto& [ours, homes] : pairs) {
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
        SetUp();
        Setting screen;
        screen.view();
        screen.SettingsURlError->setText(QStringLiteral("old message"));
        screen.SettingNewURL->setText(QString::fromLatin1(row.entry));
        CapturedLog log;
        screen.DoAddNewURL(nullptr);
        EXPECT_EQ(screen.urls(), row.urlsAfter);
        EXPECT_EQ(screen.UrlList->model()->rowCount(), row.urlsAfter.size());
        if (*row.error) {
            EXPECT_EQ(screen.SettingsURlError->text(), QString::fromLatin1(row.error));
        } else {
            EXPECT_EQ(screen.SettingsURlError->text(), QString());
        }
        EXPECT_EQ(screen.SettingNewURL->text(), QString::fromLatin1(row.entryAfter));
        if (row.logged) {
            EXPECT_TRUE(log.has(row.logged));
        }
        EXPECT_EQ(storedUrls(), row.urlsAfter);
    }
}

TEST_F(SettingTest, RemovingARowDeletesExactlyItsUrl) {
    Setting screen;
    screen.view();
    QAbstractButton* remove = removeButtonOf(screen, 0);
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_EQ(screen.urls(), QStringList{QStringLiteral("https://two.example.com")});
    EXPECT_EQ(screen.UrlList->model()->rowCount(), 1);
    EXPECT_EQ(storedUrls(), QStringList{QStringLiteral("https://two.example.com")});
    QSettings().setValue(QStringLiteral("DefaultServer"), QStringLiteral("9"));
    Setting shown;
    shown.view()->resize(440, 520);
    shown.SettingNewURL->setText(QStringLiteral("nope"));
    shown.DoAddNewURL(nullptr);
    saveScreenshot(shown.view(), QStringLiteral("setting"));
}

// The settings screen, and the exit that disconnects first, open from the
// home screen's buttons as sheets.
TEST_F(SettingTest, HomesButtonsOpenTheirScreensAsSheets) {
    const struct {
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
        auto* screen = sheet->findChild<AppEngine*>();
        ASSERT_NE(screen, nullptr);
        EXPECT_STREQ(screen->metaObject()->className(), row.screen);
        window->window()->close();
    }
}

} // namespace
