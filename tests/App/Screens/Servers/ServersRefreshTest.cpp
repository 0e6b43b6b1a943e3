// The server list's refresh against the development web service on its
// default port (in a network namespace of this test's own): the service's
// list is stored over the one the store held and the table shows it; a
// failed request or a reply that does not parse stores nothing.
#include "App/Data/DataBase.h"
#include "App/Data/Global.h"
#include "App/Data/QTServer.h"
#include "App/Data/ServerListRefresh.h"
#include "App/Screens/SectionedServerTableModel.h"
#include "App/Screens/Servers/Servers.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/screens/WebServiceScreenTest.h"
#include "tests/support/widgets/AlertCatcher.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kReplyMilliseconds = 20000;
// In the service's fixture, with other values than the store holds here.
constexpr char kListedSid[] = "101";
constexpr char kListedCountry[] = "Australia - Sydney 1";
constexpr std::size_t kListedServers = 304;
constexpr std::int64_t kChoiceTime = 1700000000;

QImage picture(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

class ServersRefresh : public WebServiceScreenTest {
protected:
    // The store holds a listed server under an older name, marked, measured
    // and chosen, and a server the service no longer lists.
    void SetUp() override {
        webService->setScenario(QStringLiteral("normal"));
        startWith({{kListedSid, "Old name", "au"}, {"999999", "Retired", "se"}});
        DataBase store;
        store.SetFav(kListedSid);
        store.InsertPing(kListedSid, "42");
        store.InsertTime(kListedSid, kChoiceTime);
        Global::sharedInstance().setServerModel(std::make_shared<QTServer>());
        screen = std::make_unique<Servers>();
        screen->view()->show();
        // Round-trip order, without a measurement.
        screen->BtnDoSort->setProperty("tag", 1);
        screen->BtnDoSort->setIcon(QIcon(QStringLiteral(":/images/ping-n.svg")));
    }

    void TearDown() override { screen.reset(); }

    QString shownName(int row) const {
        return screen->ServerList->model()
            ->index(row, SectionedServerTableModel::NameColumn)
            .data()
            .toString();
    }

    std::unique_ptr<Servers> screen;
    AlertCatcher alerts;
    CapturedLog log;
};

TEST_F(ServersRefresh, StoresTheServiceListKeepingMarksAndShowsIt) {
    // Favourite, recent and all sections: 1 + 1, 1 + 1, 1 + 2.
    ASSERT_EQ(screen->numberOfRowsInTableView(), 7);
    QTest::mouseClick(screen->BtnRefreshServers, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->AllServers.size() == kListedServers + 1; },
                                kReplyMilliseconds));

    DataBase store;
    const std::optional<ServerRow> listed = store.getSelectedServers(kListedSid);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->at("country"), kListedCountry);
    EXPECT_EQ(listed->at("dns"), "10.77.0.1");
    EXPECT_EQ(listed->at("fav"), "1");
    EXPECT_EQ(listed->at("ping"), "42.0");
    EXPECT_EQ(store.GetPingAndTimeofServer(kListedSid).front(), std::to_string(kChoiceTime));
    EXPECT_TRUE(store.getSelectedServers("102")); // new in the service's list
    EXPECT_TRUE(store.getSelectedServers("999999"));
    const std::shared_ptr<QTServer> model = Global::sharedInstance().ServerModel();
    ASSERT_TRUE(model && model->servers());
    EXPECT_EQ(model->servers()->size(), kListedServers);

    ASSERT_EQ(screen->numberOfRowsInTableView(), static_cast<int>(kListedServers + 1 + 5));
    EXPECT_EQ(screen->serverIdAt(1), 101); // the favourite, under its new name
    EXPECT_EQ(shownName(1), QString::fromLatin1(kListedCountry));
    EXPECT_EQ(screen->serverIdAt(3), 101); // the recent server
    EXPECT_EQ(screen->serverIdAt(5), 101); // first of all servers, by sid
    EXPECT_EQ(screen->serverIdAt(6), 102);
    // The order's image goes back to the store's; its tag stays.
    EXPECT_EQ(picture(screen->BtnDoSort->icon()),
              picture(QIcon(QStringLiteral(":/images/alpha-n.svg"))));
    EXPECT_EQ(screen->BtnDoSort->property("tag").toInt(), 1);
    EXPECT_TRUE(alerts.caught().empty());
}

TEST_F(ServersRefresh, AFailedRequestOrAnUnreadableReplyStoresNothing) {
    const struct {
        const char* scenario;
        const char* logged; // written just before the screen's callback runs
        bool modelKept;
        bool alerted; // the reply came but cannot be read
    } table[] = {
        {"server-error", "[HTTPClient Error]", true, false},
        {"html-page", "Request Successful", false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.scenario);
        SetUp();
        const std::size_t alertsBefore = alerts.caught().size();
        const std::shared_ptr<QTServer> before = Global::sharedInstance().ServerModel();
        webService->setScenario(QString::fromLatin1(row.scenario));
        log.clear();
        QTest::mouseClick(screen->BtnRefreshServers, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.mentions(row.logged); }, kReplyMilliseconds));
        if (row.alerted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.caught().size() > alertsBefore; },
                                        kReplyMilliseconds));
            EXPECT_EQ(alerts.caught().back().text,
                      QString::fromLatin1(ServerListRefresh::kUnreadableAlert));
        }

        EXPECT_EQ(Global::sharedInstance().ServerModel() == before, row.modelKept);
        EXPECT_EQ(DataBase().getAllServers().size(), 2u);
        EXPECT_EQ(DataBase().getSelectedServers(kListedSid)->at("country"), "Old name");
        EXPECT_EQ(screen->numberOfRowsInTableView(), 7);
        EXPECT_EQ(shownName(1), QStringLiteral("Old name"));
        EXPECT_EQ(alerts.caught().size(), alertsBefore + (row.alerted ? 1 : 0));
    }
}

// Another process holds the store's write lock for the whole refresh: the
// failed insert is alerted with its reason and the rows stay as they were.
TEST_F(ServersRefresh, AStoreThatCannotBeWrittenIsAlertedAndKeepsItsRows) {
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QTest::mouseClick(screen->BtnRefreshServers, Qt::LeftButton);
    const bool alerted =
        QTest::qWaitFor([&] { return !alerts.caught().empty(); }, kReplyMilliseconds);
    sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    ASSERT_TRUE(alerted);
    EXPECT_TRUE(alerts.caught().front().text.contains(QStringLiteral("Error Inserting Table")))
        << alerts.caught().front().text.toStdString();
    EXPECT_EQ(DataBase().getAllServers().size(), 2u);
    EXPECT_EQ(DataBase().getSelectedServers(kListedSid)->at("country"), "Old name");
}

} // namespace
