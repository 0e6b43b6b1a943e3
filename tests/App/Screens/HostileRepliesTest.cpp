// The screens against a hostile or broken web service (the development web
// service's hostile scenarios, on its default port in a network namespace of
// this program's own): no crash, the user is told what happened, the store
// keeps what it had, and the window keeps serving events while a long list is
// stored.
#include "App/Data/DataBase.h"
#include "App/Data/ServerListRefresh.h"
#include "App/Flags/FlagCache.h"
#include "App/Screens/MainController.h"
#include "App/Screens/Servers/Servers.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/screens/WebServiceScreenTest.h"
#include "tests/support/widgets/AlertCatcher.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int kReplyMilliseconds = 60000;
const QString kMarkup = QStringLiteral("<b>bold</b><img src=x>");
const QString kUnreadable = QString::fromLatin1(ServerListRefresh::kUnreadableAlert);

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kReplyMilliseconds);
}

class HostileReplies : public WebServiceScreenTest {
protected:
    void SetUp() override {
        webService->setScenario(QStringLiteral("normal"));
        startWith({{"101", "Old name", "au"}, {"999999", "Retired", "se"}});
        DataBase().SetFav("101");
    }

    // What the store held before every refresh.
    static void expectStoreKept() {
        DataBase store;
        EXPECT_EQ(store.getAllServers().size(), 2u);
        EXPECT_EQ(store.getSelectedServers("101")->at("country"), "Old name");
        EXPECT_EQ(store.getSelectedServers("101")->at("fav"), "1");
    }

    AlertCatcher alerts;
    CapturedLog log;
};

// Replies that must not be stored: each screen alerts and keeps the store.
TEST_F(HostileReplies, UnreadableListsAreAlertedOnEveryScreenAndStoreNothing) {
    for (const char* scenario :
         {"deep-nesting", "wrong-shape-array", "wrong-shape-object", "wrong-types"}) {
        SCOPED_TRACE(scenario);
        SetUp();
        webService->setScenario(QString::fromLatin1(scenario));

        {
            Servers classic;
            classic.view()->show();
            const std::size_t before = alerts.caught().size();
            QTest::mouseClick(classic.BtnRefreshServers, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return alerts.caught().size() > before; }));
            EXPECT_EQ(alerts.caught().back().text, kUnreadable);
            expectStoreKept();
            EXPECT_EQ(classic.AllServers.size(), 2u);
        }
        {
            MainController allInOne;
            allInOne.view()->show();
            const std::size_t before = alerts.caught().size();
            allInOne.DoRefreshServers(nullptr);
            ASSERT_TRUE(waitFor([&] { return alerts.caught().size() > before; }));
            EXPECT_EQ(alerts.caught().back().text, kUnreadable);
            expectStoreKept();
        }
        {
            MenuViewController menu;
            menu.view()->show(); // asks for the PPTP list
            const std::size_t before = alerts.caught().size();
            ASSERT_TRUE(waitFor([&] { return alerts.caught().size() > before; }));
            EXPECT_EQ(alerts.caught().back().text, QStringLiteral("Unable to fetch server list."));
            EXPECT_EQ(alerts.caught().back().informativeText,
                      QStringLiteral("The server list sent by the service could not be read. "
                                     "Please try again later."));
            EXPECT_TRUE(menu.servers().isEmpty());
        }
    }
}

// Names are text, never markup, and a name of megabytes is cut before any
// layout sees it.
TEST_F(HostileReplies, NamesAreShownAsBoundedPlainText) {
    const struct {
        const char* scenario;
        std::function<void(const QString& shown)> check;
    } table[] = {
        {"html-names",
         [](const QString& shown) {
             EXPECT_EQ(shown, kMarkup);
         }},
        {"huge-name",
         [](const QString& shown) {
             EXPECT_EQ(shown.size(), ServiceText::kMaxShownCharacters);
             EXPECT_TRUE(shown.startsWith(QStringLiteral("WWWW")));
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.scenario);
        SetUp();
        webService->setScenario(QString::fromLatin1(row.scenario));

        MenuViewController menu;
        menu.view()->resize(400, 600);
        menu.view()->show();
        ASSERT_TRUE(waitFor([&] { return !menu.servers().isEmpty(); }));
        row.check(menu.serversTable->model()->index(0, 0).data().toString());
        menu.view()->grab(); // draws the rows: a text of megabytes would hang here

        Servers classic;
        classic.view()->show();
        QTest::mouseClick(classic.BtnRefreshServers, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return classic.AllServers.size() > 2; }));
        row.check(classic.ServerList->model()
                      ->index(1, SectionedServerTableModel::NameColumn)
                      .data()
                      .toString());
        classic.view()->grab();
        EXPECT_TRUE(alerts.caught().empty());
    }
}

// A flag that is no picture, or one far larger than a flag, is refused and
// not asked for again in the run however often its row is drawn.
TEST_F(HostileReplies, FlagsThatCannotBeShownAreFetchedOnce) {
    QStringList refused; // flags are remembered for the run: one country each
    for (const char* scenario : {"non-image-flag", "huge-flag"}) {
        SCOPED_TRACE(scenario);
        webService->setScenario(QString::fromLatin1(scenario));
        MenuViewController menu;
        menu.view()->resize(400, 600);
        menu.view()->show();
        ASSERT_TRUE(waitFor([&] { return !menu.servers().isEmpty(); }));
        int row = 0;
        while (refused.contains(menu.servers().at(row).country())) {
            ++row;
        }
        const QString country = menu.servers().at(row).country();
        refused << country;
        const auto flagRequests = [&] {
            return webService->requestedPaths().filter(QStringLiteral("/%1.png").arg(country));
        };
        const auto listRequestsReach = [&](int count) {
            QTest::mouseClick(menu.reloadButton, Qt::LeftButton);
            return waitFor([&] {
                return webService->requestedPaths().filter(QStringLiteral(".php")).size() == count;
            });
        };
        // Asking for the row's flag, as drawing the row does, starts its download.
        const auto flagShown = [&] {
            return menu.serversTable->model()
                ->index(row, 0)
                .data(Qt::DecorationRole)
                .value<QImage>();
        };
        (void)flagShown();
        ASSERT_TRUE(waitFor([&] { return !flagRequests().isEmpty(); }));
        // The list again, as a barrier behind the flag's reply.
        ASSERT_TRUE(listRequestsReach(2));
        for (int repaint = 0; repaint < 3; ++repaint) {
            EXPECT_TRUE(flagShown().isNull());
            menu.view()->grab();
        }
        ASSERT_TRUE(listRequestsReach(3));
        EXPECT_EQ(flagRequests().size(), 1);
        EXPECT_TRUE(FlagCache::shared().cached(country).isNull());
    }
}

// 100,000 servers: stored in one go while the window goes on serving events,
// and the user's marks kept.
TEST_F(HostileReplies, AHundredThousandServersAreStoredWhileTheWindowServesEvents) {
    constexpr std::size_t kServers = 100000;
    webService->setScenario(QStringLiteral("many-servers"));
    Servers classic;
    classic.view()->show();
    QTest::mouseClick(classic.BtnRefreshServers, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return log.mentions("Request Successful"); }));
    // Queued once the reply is here and its storing has begun.
    bool served = false;
    bool storedWhenServed = true;
    QTimer::singleShot(0, &classic, [&] {
        served = true;
        storedWhenServed = classic.AllServers.size() > 2;
    });
    ASSERT_TRUE(waitFor([&] { return classic.AllServers.size() == kServers + 1; }));
    EXPECT_TRUE(served);
    EXPECT_FALSE(storedWhenServed);
    EXPECT_EQ(DataBase().getSelectedServers("101")->at("fav"), "1");
    EXPECT_TRUE(alerts.caught().empty());
}

} // namespace
