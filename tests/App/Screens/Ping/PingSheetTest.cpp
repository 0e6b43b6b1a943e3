// The latency sheet opened from the server list against the ICMP test hosts:
// the pass, its progress, one "GetFastestServers", the due time, cancel.
#include "App/Data/DataBase.h"
#include "App/Screens/Ping/Ping.h"
#include "App/Screens/Servers/Servers.h"
#include "Platform/Notification/NotificationCenter.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/screens/IcmpScreenTest.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialog>
#include <QSettings>
#include <QTest>

namespace {

// Opens the latency sheet by switching the server list to ping order, then lets the pass finish or
// cuts it short. The fixture counts the posts in fastest and keeps the progress text shown at the
// last one, while sheet() turning null tells that the sheet has closed. The due time is read back
// from the settings. Hosts get their behaviour and servers their rows before openPingOrder, since
// the pass works on what is stored when it starts.
constexpr int kPassMilliseconds = 20000;

class PingSheet : public IcmpScreenTest {
protected:
    void SetUp() override {
        IcmpScreenTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that call only, so it has to be
        // asked for here before the set-up goes on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        NotificationCenter::defaultCenter().addObserver(
            &observer, QStringLiteral("GetFastestServers"), nullptr,
            [this](const Notification& notification) {
                ++fastest;
                // The progress must be read during the post, because the sheet is gone by the time
                // the tests look. The cast gives null for any other sender, and the last text is
                // then kept.
                if (auto* sheet = qobject_cast<Ping*>(notification.object)) {
                    lastProgress = sheet->PingProgressIndecator->text();
                }
            });
    }

    // The server list from the home scene, switched to ping order: the sheet opens.
    Servers* openPingOrder() {
        window = storyboard->showScene(QStringLiteral("Home"));
        window->contentViewController()->performSegue(QStringLiteral("ServersSague"), nullptr);
        auto* servers = window->window()->findChild<Servers*>();
        if (servers != nullptr) {
            servers->DoSortServers(servers->BtnDoSort);
        }
        return servers;
    }

    // Looked up afresh on each call, since a kept pointer would dangle once the sheet is deleted.
    // It needs the window that openPingOrder sets.
    Ping* sheet() const { return window->window()->findChild<Ping*>(); }

    // The time is stored as text in seconds; a missing setting reads as 0, which fails the lower
    // bound in the tests.
    static std::int64_t lastPingTime() {
        return QSettings().value(QStringLiteral("LastPingTime")).toString().toLongLong();
    }

    StoryboardWindowController* window = nullptr;
    QObject observer;
    int fastest = 0;
    QString lastProgress;
};

// The answering hosts' delays lie far apart, so that a busy machine
// lengthening one round trip keeps their order.
TEST_F(PingSheet, MeasuresThenListsTheAnsweringServersFastestFirst) {
    hosts->answer(IcmpTestHosts::address(1), "delay 100");
    hosts->answer(IcmpTestHosts::address(2), "never");
    hosts->answer(IcmpTestHosts::address(3), "delay 5");
    addServer("1", "Country 1", IcmpTestHosts::address(1));
    addServer("2", "Country 2", IcmpTestHosts::address(2));
    addServer("3", "Country 3", IcmpTestHosts::address(3));
    // Taken before the sheet opens, so it bounds the due time from below, while the clock read at
    // the check bounds it from above. A sheet opened at second 1000 is due again at 4660.
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    CapturedLog log;

    Servers* servers = openPingOrder();
    ASSERT_NE(servers, nullptr);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_GE(lastPingTime(), before + 3660);
    EXPECT_LE(lastPingTime(), QDateTime::currentSecsSinceEpoch() + 3660);
    // The second server never answers: its second of waiting shows a third done.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet() && sheet()->PingProgressIndecator->text() == QLatin1String("33%"); },
        kPassMilliseconds));
    saveScreenshot(sheet()->view()->window(), QStringLiteral("ping-sheet-during-pass"));

    // Both conditions are needed: the post and the closing of the sheet are separate events, and
    // the rows are read only after both.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fastest > 0 && sheet() == nullptr; }, kPassMilliseconds));
    EXPECT_EQ(fastest, 1);
    EXPECT_EQ(lastProgress, QStringLiteral("100%"));
    // One server of three done is 33.333336 in single precision, which the sheet shows as 33%.
    EXPECT_EQ(log.count("Progress Bar Calculated value 33.333336"), 1U);
    EXPECT_TRUE(log.has("(1, 2, 3)"));
    // Row 0 is the header, then come server 3 with its 5 ms and server 1 with its 100 ms. Server 2
    // gave no reply and has no row.
    ASSERT_EQ(servers->numberOfRowsInTableView(), 3);
    EXPECT_EQ(servers->serverIdAt(1), 3);
    EXPECT_EQ(servers->serverIdAt(2), 1);
    saveScreenshot(servers->view()->window(), QStringLiteral("servers-after-pass"));
}

TEST_F(PingSheet, CancelAtOnceStillSetsTheDueTimeAndPostsOnce) {
    hosts->answer(IcmpTestHosts::address(4), "never");
    addServer("4", "Country 4", IcmpTestHosts::address(4));
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    ASSERT_NE(openPingOrder(), nullptr);
    ASSERT_NE(sheet(), nullptr);

    sheet()->DoCancelPingProcess(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, kPassMilliseconds));
    EXPECT_EQ(fastest, 1);
    // A cancelled pass moves the due time just as a finished one does.
    EXPECT_GE(lastPingTime(), before + 3660);
}

// Escape or the window's close is a cancel: the list learns of it once and
// shows the measured servers, and the pass logs them.
TEST_F(PingSheet, ClosingTheSheetAnyWayIsACancel) {
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> closers = {
        {"Escape",
         [](QDialog& dialog) {
             QTest::keyClick(&dialog, Qt::Key_Escape);
         }},
        {"window close",
         [](QDialog& dialog) {
             dialog.close();
         }},
    };
    hosts->answer(IcmpTestHosts::address(5), "never");
    addServer("5", "Country 5", IcmpTestHosts::address(5));
    addServer("6", "Country 6", IcmpTestHosts::address(6));
    // Server 6 has a stored ping from the start and server 5 never answers, so when the pass is
    // cut short exactly one server is measured: the list is the header and server 6.
    DataBase().InsertPing("6", "42");
    for (const auto& [name, close] : closers) {
        SCOPED_TRACE(name);
        fastest = 0;
        // The first round has stored a due time about an hour ahead. It is removed so that
        // switching to ping order opens the sheet again in the second round.
        QSettings().remove(QStringLiteral("LastPingTime"));
        CapturedLog log;
        Servers* servers = openPingOrder();
        ASSERT_NE(servers, nullptr);
        ASSERT_NE(sheet(), nullptr);
        auto* dialog = qobject_cast<QDialog*>(sheet()->view()->window());
        ASSERT_NE(dialog, nullptr);

        close(*dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, kPassMilliseconds));
        EXPECT_EQ(fastest, 1);
        EXPECT_TRUE(log.has("(6)"));
        ASSERT_EQ(servers->numberOfRowsInTableView(), 2);
        EXPECT_EQ(servers->serverIdAt(1), 6);
        window->window()->close();
        // Lets the events of the closing window run before the next round shows a new one.
        QCoreApplication::processEvents();
    }
}

// With no server stored there is nothing to wait for, yet the sheet must still post once and close
// without any user action.
TEST_F(PingSheet, NoServerToMeasureClosesTheSheet) {
    ASSERT_NE(openPingOrder(), nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fastest == 1 && sheet() == nullptr; }, kPassMilliseconds));
}

} // namespace
