// The server-list screen over a store of its own, opened from the home scene
// as a sheet: sections, favourites, search, order, the end of a latency pass
// and the choice of a server; screenshots of what a person sees.
#include "App/Data/DataBase.h"
#include "App/Data/Global.h"
#include "App/Screens/Ping/Ping.h"
#include "App/Screens/SectionedServerTableModel.h"
#include "App/Screens/Servers/Servers.h"
#include "Platform/Notification/NotificationCenter.h"
#include "Platform/Storyboard/Storyboard.h"
#include "tests/support/files/TestHome.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/screens/ClassicStoryboard.h"
#include "tests/support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Gives each test cleared settings and a store of three servers in a home folder shared by the
// suite. A test changes the store through DataBase, before or after open(), and then reads the
// table through the static helpers.
class ServersScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The store and the saved values live under the home folder.
        home = new TestHome();
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }

    void SetUp() override {
        QSettings().clear();
        // The home folder outlives a single test, so the store file is still there from the one
        // before. Without its removal, old favourites, pings and recent choices would change the
        // row counts below.
        QFile::remove(QString::fromStdString(DataBase::filePath()));
        DataBase store;
        store.createTableNamed();
        const char* countries[] = {"Germany", "France", "Japan"};
        const char* isos[] = {"de", "fr", "jp"};
        // The tests rely on these ids: 1 is Germany, 2 France and 3 Japan. Both arrays count from
        // 0, hence sid - 1.
        for (int sid = 1; sid <= 3; ++sid) {
            store.insertServer(std::to_string(sid), countries[sid - 1], "vpn.example", "1194",
                               std::nullopt, "1", "1", "1", "1", std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               "1", "0", isos[sid - 1], "1");
        }
        QString error;
        storyboard = makeClassicStoryboard(error);
        ASSERT_TRUE(storyboard) << error.toStdString();
    }

    // The screen as the home scene opens it.
    Servers* open() {
        home_ = storyboard->showScene(QStringLiteral("Home"));
        // The segue opens the sheet as a dialog under the home window, so the sheet and the screen
        // in it are found by type. With no sheet the result is null, which is why the tests check
        // it first.
        home_->contentViewController()->performSegue(QStringLiteral("ServersSague"), nullptr);
        sheet = home_->window()->findChild<QDialog*>();
        return sheet ? sheet->findChild<Servers*>() : nullptr;
    }

    static QModelIndex cell(Servers& screen, int row, int column) {
        return screen.ServerList->model()->index(row, column);
    }

    // Gives a null string for a row that is not a header, so a match with a title also proves that
    // the row is a header.
    static QString headerAt(Servers& screen, int row) {
        const QModelIndex first = cell(screen, row, SectionedServerTableModel::FlagsColumn);
        return first.data(SectionedServerTableModel::HeaderRole).toBool() ? first.data().toString()
                                                                          : QString();
    }

    // QIcon has no equality of its own, so icons are compared as images. This must draw at the
    // same 16 by 16 size as favImageAt().
    static QImage image(const char* name) {
        return QIcon(QStringLiteral(":/images/%1.svg").arg(QLatin1String(name)))
            .pixmap(16, 16)
            .toImage();
    }
    static QImage favImageAt(Servers& screen, int row) {
        return cell(screen, row, SectionedServerTableModel::FavColumn)
            .data(Qt::DecorationRole)
            .value<QIcon>()
            .pixmap(16, 16)
            .toImage();
    }

    static inline TestHome* home = nullptr;
    std::unique_ptr<Storyboard> storyboard;
    // The home window and the sheet of the latest open(); a second open() replaces both. The name
    // without the underscore is the home folder.
    StoryboardWindowController* home_ = nullptr;
    QDialog* sheet = nullptr;
};

TEST_F(ServersScreen, FavouritesSearchAndFastestChangeTheSections) {
    Servers* screen = open();
    ASSERT_NE(screen, nullptr);
    // One header and three servers.
    EXPECT_EQ(screen->numberOfRowsInTableView(), 4);
    EXPECT_EQ(headerAt(*screen, 0), QStringLiteral("All Servers"));

    screen->makeFavWithID(2);
    // A favourite adds its header and its own row, and the server also stays in the full list: 4 +
    // 2 = 6.
    EXPECT_EQ(screen->numberOfRowsInTableView(), 6);
    EXPECT_EQ(headerAt(*screen, 0), QStringLiteral("Favourite Servers"));
    EXPECT_EQ(screen->serverIdAt(1), 2);
    EXPECT_EQ(headerAt(*screen, 2), QStringLiteral("All Servers"));
    // AllServers counts from 0 and has no headers, so index 1 is France, the server with id 2.
    EXPECT_EQ(screen->AllServers.at(1).at("fav"), "1");
    EXPECT_EQ(favImageAt(*screen, 1), image("fav-selected"));
    // Row 3 is Germany, the first server under the second header, which was not marked.
    EXPECT_EQ(favImageAt(*screen, 3), image("fav-unselect"));
    {
        // The "Fav" column's header is only logged.
        CapturedLog log;
        QHeaderView* header = screen->ServerList->horizontalHeader();
        // Aims 4 pixels inside the left edge of column 3's header; the position is relative to the
        // header's viewport, which receives the click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 4, 4));
        EXPECT_TRUE(log.has("Btn is working"));
        EXPECT_EQ(screen->numberOfRowsInTableView(), 6);
    }
    saveScreenshot(sheet, QStringLiteral("servers-favourite"));

    screen->TxtServerSearch->setText(QStringLiteral("Atlantis"));
    // A search without a match leaves just the header of the full list. The favourites section is
    // gone too, although France is still marked.
    EXPECT_EQ(screen->numberOfRowsInTableView(), 1);
    EXPECT_EQ(headerAt(*screen, 0), QStringLiteral("All Servers"));
    screen->TxtServerSearch->setText(QStringLiteral("ra"));
    EXPECT_EQ(screen->numberOfRowsInTableView(), 2); // France alone
    saveScreenshot(sheet, QStringLiteral("servers-search"));

    // France gets no ping, so it must be missing from the fastest list. The values also show that
    // the order is by number: as text, "25.0" would come before "5.0".
    DataBase().InsertPing("3", "25.0");
    DataBase().InsertPing("1", "5.0");
    screen->makeFavWithID(1); // the favourites come back with the lists
    ASSERT_EQ(headerAt(*screen, 0), QStringLiteral("Favourite Servers"));
    NotificationCenter::defaultCenter().post(QStringLiteral("GetFastestServers"));
    // One header and the two measured servers; the favourites section shown a moment ago is gone.
    ASSERT_EQ(screen->numberOfRowsInTableView(), 3);
    EXPECT_EQ(screen->serverIdAt(1), 1);
    EXPECT_EQ(screen->serverIdAt(2), 3);
}

TEST_F(ServersScreen, PingOrderShowsTheMeasuredServersWhileNoMeasurementIsDue) {
    DataBase().InsertPing("2", "7.0");
    DataBase().SetFav("1");
    Servers* screen = open();
    ASSERT_NE(screen, nullptr);
    // With the saved time 100 seconds ahead no measurement is due, so sorting uses the stored
    // pings instead of opening the latency sheet.
    const auto later = QDateTime::currentSecsSinceEpoch() + 100;
    screen->SaveValueswithKey(QStringLiteral("LastPingTime"), QString::number(later));

    screen->DoSortServers(screen->BtnDoSort);
    // The button's tag carries the order from one call to the next: 1 for round-trip order, and 0
    // again after the second call.
    EXPECT_EQ(screen->BtnDoSort->property("tag").toInt(), 1);
    // The favourite section stays above the one measured server.
    ASSERT_EQ(screen->numberOfRowsInTableView(), 4);
    // The rows are header, Germany, header, France. Germany has no ping and appears as a favourite
    // alone.
    EXPECT_EQ(screen->serverIdAt(1), 1);
    EXPECT_EQ(screen->serverIdAt(3), 2);
    saveScreenshot(sheet, QStringLiteral("servers-ping-order"));

    screen->DoSortServers(screen->BtnDoSort);
    EXPECT_EQ(screen->BtnDoSort->property("tag").toInt(), 0);
    // Back to the full list: two headers, one favourite and three servers.
    EXPECT_EQ(screen->numberOfRowsInTableView(), 6);
}

// Due from the saved second on: a pass opens the latency sheet.
TEST_F(ServersScreen, PingOrderOpensTheLatencySheetFromTheDueSecondOn) {
    Servers* screen = open();
    ASSERT_NE(screen, nullptr);
    // The saved second is the current one, or already past when the sort reads the clock, so this
    // covers the edge where "due" begins.
    screen->SaveValueswithKey(QStringLiteral("LastPingTime"),
                              QString::number(QDateTime::currentSecsSinceEpoch()));
    screen->DoSortServers(screen->BtnDoSort);
    EXPECT_NE(home_->window()->findChild<Ping*>(), nullptr);
}

TEST_F(ServersScreen, ChoosingAServerPostsOnceClosesAndHeadsTheRecentSection) {
    DataBase().SetFav("1");
    Servers* screen = open();
    ASSERT_NE(screen, nullptr);
    QObject observer;
    int changes = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("ChangeServer"),
                                                    nullptr,
                                                    [&](const Notification&) { ++changes; });
    // A closed sheet may be deleted. The QPointer then turns null, so the wait below never reads a
    // dead dialog, as the plain pointer could.
    QPointer<QDialog> shown(sheet);

    {
        CapturedLog log;
        screen->CellSelected(0); // a header: nothing happens but the log
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(log.has("server id is 0"));
    }
    // Rows 0 to 2 are header, Germany and header, so the full list starts at row 3 and Japan is at
    // 5.
    screen->CellSelected(5); // Japan in "All Servers"
    EXPECT_EQ(changes, 1);
    // The saved choice is the server's id, 3, not its row (5) or its place in the list (2).
    EXPECT_EQ(Global::sharedInstance().ServerIndex(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }));

    Servers* again = open();
    ASSERT_NE(again, nullptr);
    // Capturing starts after the sheet is open, so the section lines expected below come from the
    // row queries made here.
    CapturedLog log;
    // The title is spelled "Favorite" when a recent section follows and "Favourite" when the
    // favourites stand without one; the texts are compared exactly.
    EXPECT_EQ(headerAt(*again, 0), QStringLiteral("Favorite Servers"));
    EXPECT_EQ(headerAt(*again, 2), QStringLiteral("Recent Servers"));
    EXPECT_EQ(headerAt(*again, 4), QStringLiteral("All Servers"));
    EXPECT_EQ(again->serverIdAt(3), 3);
    // Three headers, one favourite, one recent server and three servers in the full list.
    EXPECT_EQ(again->numberOfRowsInTableView(), 8);
    for (const char* line :
         {"Its is in Favourite", "Its is in Recent", "Its is in All", "Header is on 4"}) {
        EXPECT_TRUE(log.has(line)) << line;
    }
    // Grabbing paints the viewport at once, which makes the table ask for its visible rows; the
    // line about row 5 is expected from that.
    again->ServerList->viewport()->grab();
    EXPECT_TRUE(log.has("Current row is 5"));
    saveScreenshot(sheet, QStringLiteral("servers-three-sections"));
}

// Japan's white field meets a dark frame on the picture's outermost pixels on
// all four sides, at the application's pixel ratio (run again at ratio 2).
TEST_F(ServersScreen, FlagsAreFramedOnEveryEdge) {
    Servers* screen = open();
    ASSERT_NE(screen, nullptr);
    const int japanRow = 3;
    ASSERT_EQ(screen->serverIdAt(japanRow), 3);
    // The flag as the table draws it, in the middle of its cell.
    const QRect area =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(24, 18),
                            screen->ServerList->visualRect(
                                cell(*screen, japanRow, SectionedServerTableModel::FlagsColumn)));
    const QPixmap flag = screen->ServerList->viewport()->grab(area);
    EXPECT_EQ(flag.devicePixelRatio(), qApp->devicePixelRatio());
    const QImage image = flag.toImage();
    // Three logical pixels in device pixels, 6 at ratio 2, so the inner sample lies equally deep
    // at either ratio.
    const int inward = 3 * static_cast<int>(flag.devicePixelRatio());
    // Each side's pixel near a corner (clear of the disc), and the way in.
    const int nearX = image.width() / 6;
    // At ratio 1 the 24 by 18 picture gives nearX 4 and nearY 3. The top pair is then (4, 0) on
    // the frame and (4, 3) in the field, the right pair (23, 3) and (20, 3).
    const int nearY = image.height() / 6;
    const std::pair<QPoint, QPoint> edges[] = {{{nearX, 0}, {0, 1}},
                                               {{image.width() - 1, nearY}, {-1, 0}},
                                               {{nearX, image.height() - 1}, {0, -1}},
                                               {{0, nearY}, {1, 0}}};
    for (const auto& [edge, towardsCentre] : edges) {
        // A grey value below 240 counts as frame and one above as white field. A flag cut off or
        // drawn off centre would show the field, or the cell behind it, at an edge.
        EXPECT_LT(qGray(image.pixel(edge)), 240) << "no frame at " << edge.x() << "," << edge.y();
        EXPECT_GT(qGray(image.pixel(edge + towardsCentre * inward)), 240);
    }
}

} // namespace
