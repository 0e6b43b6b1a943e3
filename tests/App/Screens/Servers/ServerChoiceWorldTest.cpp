// A user's way through the classic screens, by clicks and keys, among the
// ICMP test hosts: from the home screen to the server list, favourites, a
// search, a latency pass that lists the answering servers fastest first, and
// the chosen server back on the home screen.
#include "App/Data/DataBase.h"
#include "App/Data/Global.h"
#include "App/Screens/Home/Home.h"
#include "App/Screens/Ping/Ping.h"
#include "App/Screens/SectionedServerTableModel.h"
#include "App/Screens/Servers/Servers.h"
#include "tests/support/screens/IcmpScreenTest.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <string>
#include <vector>

namespace {

constexpr int kPassMilliseconds = 20000;
constexpr int kFavColumn = 3;

struct TestServer {
    int sid;
    const char* country;
    const char* iso;
    const char* behaviour; // how its host answers pings
};

// Ascending sid is the store's order; 12 never answers. The answering hosts'
// delays lie far apart, so that a busy machine lengthening one round trip
// keeps their order.
const std::vector<TestServer> kServers = {
    {11, "Sweden", "se", "delay 204"},
    {12, "Japan", "jp", "never"},
    {13, "Chile", "cl", "delay 4"},
    {14, "Kenya", "ke", "delay 104"},
};

class ServerChoiceWorld : public IcmpScreenTest {
protected:
    void SetUp() override {
        IcmpScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        for (const TestServer& server : kServers) {
            const std::string host = IcmpTestHosts::address(server.sid);
            hosts->answer(host, server.behaviour);
            addServer(std::to_string(server.sid), server.country, host, server.iso);
        }
        Global::sharedInstance().setServerIndex(0);
        QSettings().setValue(QStringLiteral("DefaultServer"), QStringLiteral("11"));
    }

    // The row of the table that shows server `sid` first; -1 when none does.
    static int rowOf(Servers& screen, int sid) {
        for (int row = 0; row < screen.numberOfRowsInTableView(); ++row) {
            if (screen.serverIdAt(row) == sid) {
                return row;
            }
        }
        return -1;
    }

    static void click(Servers& screen, int row, int column) {
        QTableView* table = screen.ServerList;
        const QModelIndex index = table->model()->index(row, column);
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }

    // The servers the table lists, top to bottom, and the headers as "[text]".
    static std::vector<std::string> shown(Servers& screen) {
        std::vector<std::string> rows;
        for (int row = 0; row < screen.numberOfRowsInTableView(); ++row) {
            if (const std::optional<std::int64_t> sid = screen.serverIdAt(row)) {
                rows.push_back(std::to_string(*sid));
            } else {
                const QModelIndex header = screen.ServerList->model()->index(row, 0);
                rows.push_back("[" + header.data().toString().toStdString() + "]");
            }
        }
        return rows;
    }
};

TEST_F(ServerChoiceWorld, FromHomeThroughFavouritesSearchAndAPassToTheFastestServer) {
    StoryboardWindowController* window = storyboard->showScene(QStringLiteral("Home"));
    auto* home = static_cast<Home*>(window->contentViewController());
    EXPECT_EQ(home->ServerName->text(), QStringLiteral("Sweden"));

    QTest::mouseClick(home->BtnHomeServers, Qt::LeftButton);
    QPointer<QDialog> sheet = window->window()->findChild<QDialog*>();
    ASSERT_NE(sheet, nullptr);
    Servers* servers = sheet->findChild<Servers*>();
    ASSERT_NE(servers, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(shown(*servers), (std::vector<std::string>{"[All Servers]", "11", "12", "13", "14"}));

    click(*servers, rowOf(*servers, 14), kFavColumn);
    click(*servers, rowOf(*servers, 12), kFavColumn);
    EXPECT_EQ(shown(*servers), (std::vector<std::string>{"[Favourite Servers]", "12", "14",
                                                         "[All Servers]", "11", "12", "13", "14"}));
    saveScreenshot(sheet, QStringLiteral("world-servers-favourites"));

    QTest::keyClicks(servers->TxtServerSearch, QStringLiteral("en"));
    EXPECT_EQ(shown(*servers), (std::vector<std::string>{"[All Servers]", "11", "14"}));
    saveScreenshot(sheet, QStringLiteral("world-servers-search"));
    servers->TxtServerSearch->clear();
    EXPECT_EQ(shown(*servers), (std::vector<std::string>{"[All Servers]", "11", "12", "13", "14"}));

    // Nothing measured yet: the ping order opens the latency sheet.
    QTest::mouseClick(servers->BtnDoSort, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->window()->findChild<Ping*>() != nullptr; },
                                kPassMilliseconds));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->window()->findChild<Ping*>() == nullptr; },
                                kPassMilliseconds));
    ASSERT_EQ(shown(*servers), (std::vector<std::string>{"[All Servers]", "13", "14", "11"}));
    const auto measured = [&](int row) {
        return servers->ServerList->model()
            ->index(row, SectionedServerTableModel::PingColumn)
            .data()
            .toDouble();
    };
    EXPECT_GE(measured(1), 4);
    EXPECT_GE(measured(2), 104);
    EXPECT_GE(measured(3), 204);
    EXPECT_EQ(DataBase().getSelectedServers("12")->at("ping"), "0.0");
    saveScreenshot(sheet, QStringLiteral("world-servers-fastest-first"));

    click(*servers, rowOf(*servers, 14), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    EXPECT_EQ(Global::sharedInstance().ServerIndex(), 14);
    EXPECT_EQ(home->ServerName->text(), QStringLiteral("Kenya"));
    saveScreenshot(window->window(), QStringLiteral("world-home-chosen-server"));
}

} // namespace
