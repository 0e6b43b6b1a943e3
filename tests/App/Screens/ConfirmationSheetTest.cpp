// The confirmation sheets of the screen base: window-modal over the screen's
// window, the pressed button's return code logged with "Sheet %ld", and
// "Cancel" changing nothing.
#include "App/Screens/Account/About.h"
#include "App/Screens/Account/Exit.h"
#include "App/Screens/Account/Profile.h"
#include "App/Screens/Base/AppEngine.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "ServiceAddresses.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/widgets/OpenedPages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Spins the event loop until the active modal widget is a visible QMessageBox, so a sheet that
// opens only after the triggering click has returned is still found. The wait is bounded by
// QTest's default of five seconds; if no message box becomes active by then the result is null,
// which is why callers assert on it before reading its properties.
QMessageBox* shownSheet() {
    QMessageBox* box = nullptr;
    (void)QTest::qWaitFor([&box] {
        // The cast gives null for a modal widget of another kind, so the wait goes on until a
        // message box is the active one.
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible();
    });
    return box;
}

// Finds the button by its exact label, so the label is tested along with the click. The box must
// not be null. A missing label is recorded as a failure without stopping the caller, and the sheet
// then stays open.
void press(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(ConfirmationSheets, CancelLogsSheet1001AndChangesNothing) {
    About screen;
    QWidget* window = screen.view();
    window->show();
    OpenedPages opened;
    const struct {
        const char* name;
        std::function<void()> action;
        const char* message;
        const char* firstButton;
    } sheets[] = {
        {"GoFAQ", [&] { screen.BtnAboutFaq->click(); }, "You will be redirected to website.", "OK"},
        {"GoSupport", [&] { screen.BtnAboutSupport->click(); },
         "You will be redirected to website.", "OK"},
        {"DoExit", [&] { screen.BtnAboutQuit->click(); }, "Do you want to exit the app.", "Exit"},
    };
    for (const auto& sheet : sheets) {
        // A new capture for each sheet, so the "Sheet 1001" of the previous round cannot satisfy
        // this round's wait.
        CapturedLog log;
        bool ended = false;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &screen, [&ended] { ended = true; });
        sheet.action();
        QMessageBox* box = shownSheet();
        ASSERT_NE(box, nullptr) << sheet.name;
        EXPECT_EQ(box->text(), QString::fromUtf8(sheet.message)) << sheet.name;
        EXPECT_EQ(box->windowModality(), Qt::WindowModal) << sheet.name;
        EXPECT_EQ(box->parentWidget(), window) << sheet.name;
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(sheet.firstButton));
        press(box, QStringLiteral("Cancel"));
        // Waits instead of checking at once, since the code may be logged only after the event
        // loop has run again.
        EXPECT_TRUE(QTest::qWaitFor([&log] { return log.has("Sheet 1001"); })) << sheet.name;
        EXPECT_FALSE(log.has("Sheet 1000")) << sheet.name;
        EXPECT_FALSE(ended) << sheet.name << " ended the application on Cancel";
        EXPECT_TRUE(opened.pages.isEmpty()) << sheet.name << " opened a page on Cancel";
        // The lambda holds a reference to this round's `ended`, while `screen` outlives the loop;
        // left connected, it would write to a dead variable on a later quit.
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, &screen, nullptr);
        // Only the two website sheets are confirmed here. Confirming "Exit" would end the
        // application, so that has a test of its own below.
        if (QLatin1String(sheet.firstButton) == QLatin1String("OK")) {
            sheet.action();
            press(shownSheet(), QStringLiteral("OK"));
            // value(0) gives an empty QUrl when no page was opened, so that case fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(opened.pages.value(0), QUrl(QString::fromUtf8(kSupportURL))) << sheet.name;
            opened.pages.clear();
        }
    }
}

// A page of the website, whether or not its address ends in a slash.
QString websitePage(const char* path) {
    QString website = QString::fromUtf8(kWebsiteURL);
    // Strips every trailing slash, so "site//" becomes "site" and the result is
    // "site/affiliate-program" with a single separator.
    while (website.endsWith(u'/')) {
        website.chop(1);
    }
    return website + u'/' + QString::fromUtf8(path);
}

TEST(ConfirmationSheets, ProfileCancelLogsSheet1001AndOpensNoPage) {
    Profile profile;
    profile.view()->show();
    OpenedPages opened;
    const struct {
        const char* name;
        std::function<void()> action;
        const char* message;
        // A QString, unlike the literals beside it, because the expected address is built at run
        // time.
        QString page;
    } sheets[] = {
        {"DoAffiliate", [&] { profile.DoAffiliate(profile.BtnAffiliate); },
         "App will redirect you to website.", websitePage("affiliate-program")},
        {"DoUpgrade", [&] { profile.DoUpgrade(profile.BtnUpgrade); }, "Do you really want to exit.",
         QString::fromUtf8(kBillingURL)},
    };
    for (const auto& sheet : sheets) {
        CapturedLog log;
        sheet.action();
        QMessageBox* box = shownSheet();
        ASSERT_NE(box, nullptr) << sheet.name;
        EXPECT_EQ(box->text(), QString::fromUtf8(sheet.message)) << sheet.name;
        EXPECT_EQ(box->windowModality(), Qt::WindowModal) << sheet.name;
        press(box, QStringLiteral("Cancel"));
        EXPECT_TRUE(QTest::qWaitFor([&log] { return log.has("Sheet 1001"); })) << sheet.name;
        EXPECT_TRUE(opened.pages.isEmpty()) << sheet.name << " opened a page on Cancel";
        EXPECT_TRUE(profile.view()->isVisible()) << sheet.name;

        // OK opens the page: the handler above sees what Cancel must not do.
        sheet.action();
        press(shownSheet(), QStringLiteral("OK"));
        EXPECT_TRUE(QTest::qWaitFor([&opened] { return opened.pages.size() == 1; })) << sheet.name;
        EXPECT_EQ(opened.pages.value(0), QUrl(sheet.page)) << sheet.name;
        // Emptied so that the next sheet's Cancel check starts with no pages recorded.
        opened.pages.clear();
    }
}

TEST(ConfirmationSheets, ExitOnTheExitSheetEndsTheApplicationWithStatus0) {
    About screen;
    screen.view()->show();
    CapturedLog log;
    // Queued so that the click happens inside exec() below: an exit requested before the loop runs
    // would have nothing to end.
    QTimer::singleShot(0, &screen, [&screen] {
        screen.BtnAboutQuit->click();
        press(shownSheet(), QStringLiteral("Exit"));
    });
    // A bound so that a fault fails the test instead of hanging it.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(log.has("Sheet 1000"));
}

} // namespace

namespace {

TEST(ExitScreen, EndsAtOnceWithStatus0WhenTheHelperIsNotConnected) {
    // The shared connection is process-wide state, so the precondition is asserted before the exit
    // screen is built.
    ASSERT_FALSE(XPCConnection::sharedConnection().isConnected());
    Exit exit;
    exit.view()->show();
    CapturedLog log;
    QTimer::singleShot(0, &exit, [&exit] { exit.DoExit(exit.BtnExit); });
    // Status 99 cannot be mistaken for the expected 0 if the screen never ends the loop.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    // That line is logged when a live tunnel has been taken down, so its absence shows the exit
    // did not go through a completed disconnect.
    EXPECT_FALSE(log.has("END DISCONNECTING"));
}

} // namespace
