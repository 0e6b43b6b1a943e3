// The all-in-one screen's latency pass against the ICMP test hosts: the
// round-trip order measures the servers the table lists, and a search stops
// a running pass, and so does a refresh; late events of a stopped pass
// change nothing.
#include "App/Screens/MainController.h"
#include "tests/support/files/TestHome.h"
#include "tests/support/icmp/EchoEventLog.h"
#include "tests/support/icmp/IcmpHostsTest.h"
#include "tests/support/icmp/IcmpTestHosts.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <optional>

namespace {

class MainControllerLatencyTest : public IcmpHostsTest {
protected:
    void SetUp() override {
        IcmpHostsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::filesystem::create_directories(home / "Documents");
        store.emplace((home / "Documents/Servers.db").string());
        store->createTableNamed();
    }

    void addServer(const std::string& sid, int host) {
        store->insertServer(sid, "Country " + sid, IcmpTestHosts::address(host), "1194", "", "1",
                            "1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "1", "0", "de", "1");
    }
    std::string pingOf(const std::string& sid) {
        return store->getSelectedServers(sid)->at("ping");
    }

    static std::vector<std::string> listedSids(const MainController& screen) {
        std::vector<std::string> sids;
        for (const ServerRow& row : screen.AllServers) {
            sids.push_back(row.at("sid"));
        }
        return sids;
    }

    TestHome home;
    std::optional<DataBase> store;
};

} // namespace

TEST_F(MainControllerLatencyTest, RoundTripOrderMeasuresTheListedServersFastestFirst) {
    // Far apart, so that a busy machine lengthening one round trip keeps the order.
    hosts->answer(IcmpTestHosts::address(21), "delay 100");
    hosts->answer(IcmpTestHosts::address(22), "never");
    hosts->answer(IcmpTestHosts::address(23), "delay 0");
    addServer("1", 21);
    addServer("2", 22);
    addServer("3", 23);
    MainController screen;
    screen.view()->show();
    screen.HomeGetServer(nullptr);

    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    EXPECT_FALSE(screen.PingView->isHidden());
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-latency-pass"));
    // The silent second server holds the pass for a second: its position shows.
    ASSERT_TRUE(
        runUntil([&] { return !hosts->requestsTo(IcmpTestHosts::address(22)).empty(); }, 10000));
    EXPECT_EQ(screen.ServerIndex, 1);
    ASSERT_TRUE(runUntil([&] { return screen.PingView->isHidden(); }, 20000));

    // 1.0 on a quiet machine; never the failure mark.
    EXPECT_GE(std::stod(pingOf("3")), 1.0);
    EXPECT_GE(std::stoi(pingOf("1")), 100);
    EXPECT_EQ(pingOf("2"), "0.0");
    EXPECT_EQ(listedSids(screen), (std::vector<std::string>{"3", "1"}));
    EXPECT_TRUE(screen.FavServers.empty());
    EXPECT_EQ(screen.ServerList->model()->rowCount(), 3);
    EXPECT_EQ(screen.PingProgressIndecator->text(), QStringLiteral("100%"));
    saveScreenshot(screen.view(), QStringLiteral("all-in-one-measured"));

    // A favourite brings the lists back in store order: the sort button says so.
    const auto shows = [&](const char* image) {
        return screen.BtnDoSort->icon().pixmap(16).toImage() ==
               QIcon(QString::fromLatin1(image)).pixmap(16).toImage();
    };
    ASSERT_TRUE(shows(":/images/ping-n.svg"));
    screen.makeFavWithID(3);
    EXPECT_EQ(listedSids(screen), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(shows(":/images/alpha-n.svg"));
    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    EXPECT_FALSE(screen.PingView->isHidden()) << "the next press measures again";
    ASSERT_TRUE(runUntil([&] { return screen.PingView->isHidden(); }, 20000));
}

TEST_F(MainControllerLatencyTest, SearchStopsThePassAndItsLateEventsAreNotStored) {
    hosts->answer(IcmpTestHosts::address(24), "never");
    hosts->answer(IcmpTestHosts::address(25), "never");
    addServer("1", 24);
    addServer("2", 25);
    store->InsertPing("1", "40");
    MainController screen;
    screen.view()->show();
    screen.HomeGetServer(nullptr);

    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    ASSERT_TRUE(
        runUntil([&] { return !hosts->requestsTo(IcmpTestHosts::address(24)).empty(); }, 10000));
    screen.TxtServerSearch->setText(QStringLiteral("Country 2"));
    EXPECT_TRUE(screen.PingView->isHidden());
    EXPECT_EQ(listedSids(screen), std::vector<std::string>{"2"});

    // Back to the store order, then a new pass over the found server only; it
    // ends by its own time-out, after the stopped pass's request would have
    // timed out too.
    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    EXPECT_EQ(listedSids(screen), (std::vector<std::string>{"1", "2"}));
    screen.TxtServerSearch->setText(QStringLiteral("try 2"));
    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    ASSERT_FALSE(screen.PingView->isHidden());
    ASSERT_TRUE(runUntil([&] { return screen.PingView->isHidden(); }, 20000));
    EXPECT_EQ(pingOf("2"), "0.0");
    EXPECT_EQ(pingOf("1"), "40.0") << "the stopped pass stored nothing";
    EXPECT_EQ(hosts->requestsTo(IcmpTestHosts::address(24)).size(), 1u);
}

// Space on the focused sort button reaches it during a pass: the pass ends
// and the table, tag and image all say store order.
TEST_F(MainControllerLatencyTest, SortPressDuringAPassStopsItAndShowsTheStoreOrder) {
    hosts->answer(IcmpTestHosts::address(31), "never");
    hosts->answer(IcmpTestHosts::address(32), "delay 0");
    addServer("1", 31);
    addServer("2", 32);
    MainController screen;
    screen.view()->show();
    screen.HomeGetServer(nullptr);

    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    ASSERT_TRUE(
        runUntil([&] { return !hosts->requestsTo(IcmpTestHosts::address(31)).empty(); }, 10000));
    screen.BtnDoSort->setFocus();
    QTest::keyClick(screen.BtnDoSort, Qt::Key_Space);
    EXPECT_TRUE(screen.PingView->isHidden());
    EXPECT_EQ(screen.BtnDoSort->property("tag").toInt(), 0);

    // A second screen's pass over both servers ends after the first pass would have.
    MainController other;
    other.view();
    other.HomeGetServer(nullptr);
    QTest::mouseClick(other.BtnDoSort, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return other.PingView->isHidden(); }, 20000));
    EXPECT_EQ(listedSids(screen), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(hosts->requestsTo(IcmpTestHosts::address(32)).size(), 1u);
}

TEST_F(MainControllerLatencyTest, CancelHidesThePanelAndListsTheMeasuredServers) {
    hosts->answer(IcmpTestHosts::address(33), "never");
    addServer("1", 33);
    addServer("2", 34);
    store->InsertPing("2", "40");
    MainController screen;
    screen.view()->show();
    screen.HomeGetServer(nullptr);

    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    ASSERT_TRUE(
        runUntil([&] { return !hosts->requestsTo(IcmpTestHosts::address(33)).empty(); }, 10000));
    QTest::mouseClick(screen.BtnCancelPing, Qt::LeftButton);
    EXPECT_TRUE(screen.PingView->isHidden());
    EXPECT_EQ(listedSids(screen), std::vector<std::string>{"2"});
    EXPECT_EQ(screen.ServerList->model()->rowCount(), 2);
}

TEST_F(MainControllerLatencyTest, RefreshStopsThePassBeforeItsStoreGoes) {
    hosts->answer(IcmpTestHosts::address(26), "never");
    hosts->answer(IcmpTestHosts::address(27), "delay 0");
    hosts->answer(IcmpTestHosts::address(28), "never");
    addServer("1", 26);
    addServer("2", 27);
    addServer("3", 28);
    store->InsertPing("1", "40");
    store->InsertPing("2", "50");
    MainController screen;
    screen.view()->show();
    screen.HomeGetServer(nullptr);

    QTest::mouseClick(screen.BtnDoSort, Qt::LeftButton);
    ASSERT_TRUE(
        runUntil([&] { return !hosts->requestsTo(IcmpTestHosts::address(26)).empty(); }, 10000));
    // No web service answers here: the refresh only swaps the store object.
    screen.DoRefreshServers(nullptr);
    EXPECT_TRUE(screen.PingView->isHidden());

    // A second screen's pass over the third server only ends by its own
    // time-out, after the stopped pass's request would have timed out too; a
    // pass still running would then have stored its time-out and moved on.
    MainController other;
    other.view();
    other.HomeGetServer(nullptr);
    other.TxtServerSearch->setText(QStringLiteral("Country 3"));
    QTest::mouseClick(other.BtnDoSort, Qt::LeftButton);
    ASSERT_FALSE(other.PingView->isHidden());
    ASSERT_TRUE(runUntil([&] { return other.PingView->isHidden(); }, 20000));
    EXPECT_EQ(pingOf("3"), "0.0");
    EXPECT_EQ(pingOf("1"), "40.0") << "the stopped pass stored nothing";
    EXPECT_EQ(pingOf("2"), "50.0");
    EXPECT_TRUE(hosts->requestsTo(IcmpTestHosts::address(27)).empty());
    EXPECT_EQ(hosts->requestsTo(IcmpTestHosts::address(26)).size(), 1u);
    EXPECT_EQ(listedSids(screen), (std::vector<std::string>{"1", "2", "3"}));
}
