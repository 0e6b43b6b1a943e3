// The connect window while the Secret Service is stopped (SIGSTOP): a real
// gnome-keyring on a private session bus that takes the calls and answers none.
// No helper listens, so the status request fails and the view is enabled.
#include "App/Source/Credentials/CredentialCallQueue.h"
#include "App/Source/Credentials/StoredCredentials.h"
#include "App/Source/ViewControllers/MenuViewController.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "tests/App/Window/TestMainWindow.h"
#include "tests/support/credentials/CredentialAnswers.h"
#include "tests/support/keyring/KeyringItems.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/widgets/AlertCatcher.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

const QString kSilentKeyring = QStringLiteral("The keyring does not answer.");

int toldSilent(const AlertCatcher& alerts) {
    int told = 0;
    for (const AlertCatcher::Caught& alert : alerts.caught()) {
        told += alert.text == kSilentKeyring ? 1 : 0;
    }
    return told;
}

// Runs once the event loop has served what was queued before.
void drainEvents() {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }));
}

std::optional<QString> loadedPassword() {
    return answerOf([](auto done) { StoredCredentials::loadPassword(std::move(done)); });
}

// The password is read at start-up and the user types while the service
// cannot answer.
TEST(StoppedKeyringTest, TheConnectWindowWorksAndTheUserIsToldOnce) {
    QSettings().clear();
    StoredCredentials::saveLogin(QStringLiteral("al"));
    ASSERT_TRUE(KeyringItems::write("password", "p7Qx"));
    AlertCatcher alerts;
    CapturedLog log;
    KeyringItems::StoppedService keyring;
    ASSERT_TRUE(keyring.stopped());

    MainWindow main;
    ConnectViewController& view = main.view();
    main.controller.updateStatus();
    // Shown, its credentials asked for, enabled by the status failure, and
    // taking clicks and keys, all while the credential store is silent. A
    // blocking read holds everything here for D-Bus's own time-out, 25 s.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.loginField->text() == "al" && view.passwordField->isEnabled(); }, 20000));
    QTest::mouseClick(view.menuButton, Qt::LeftButton);
    EXPECT_TRUE(view.menuController->view()->isVisible());
    view.onClose();
    QTest::keyClicks(view.passwordField, QStringLiteral("new"));
    EXPECT_EQ(StoredCredentials::knownPassword(), QStringLiteral("new"));
    EXPECT_EQ(toldSilent(alerts), 0);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toldSilent(alerts) == 1; }, kCredentialAnswerMilliseconds));
    EXPECT_EQ(view.passwordField->text(), QStringLiteral("new"))
        << "the unanswered read replaced what was typed";
    QTest::keyClicks(view.passwordField, QStringLiteral("er"));
    EXPECT_EQ(loadedPassword(), QStringLiteral("newer"));
    EXPECT_EQ(log.countContaining("Password not saved"), 1U);

    // Back: the late answer to the read changes no field, and the password
    // kept meanwhile is saved.
    keyring.resume();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return KeyringItems::read("password") == std::optional<std::string>("newer"); },
        kCredentialAnswerMilliseconds));
    drainEvents();
    EXPECT_EQ(view.passwordField->text(), QStringLiteral("newer"));
    QTest::keyClick(view.passwordField, Qt::Key_Backspace);
    settleCredentialStore();
    EXPECT_EQ(KeyringItems::read("password"), std::optional<std::string>("newe"));
    EXPECT_EQ(loadedPassword(), QStringLiteral("newe"));
    EXPECT_EQ(toldSilent(alerts), 1);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("password")));
    EXPECT_FALSE(log.mentions("newe"));
}

// A write the service takes but does not answer is carried out once the
// service runs again: what was typed after it must still win.
TEST(StoppedKeyringTest, AWriteCarriedOutLateIsReplacedByThePasswordKept) {
    AlertCatcher alerts;
    KeyringItems::StoppedService keyring;
    ASSERT_TRUE(keyring.stopped());
    StoredCredentials::savePassword(QStringLiteral("n"));
    StoredCredentials::savePassword(QStringLiteral("ne"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toldSilent(alerts) == 1; }, kCredentialAnswerMilliseconds));
    StoredCredentials::savePassword(QStringLiteral("new"));

    keyring.resume();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return KeyringItems::read("password") == std::optional<std::string>("new"); },
        kCredentialAnswerMilliseconds))
        << "the keyring holds " << KeyringItems::read("password").value_or("nothing");
    EXPECT_EQ(toldSilent(alerts), 1);
}

// A queue installed for a while, gone before the service answers its call:
// that answer is not taken for the call of the queue installed now.
TEST(StoppedKeyringTest, ALateAnswerIsNotTakenForAnotherQueuesCall) {
    ASSERT_TRUE(KeyringItems::write("first", "one"));
    ASSERT_TRUE(KeyringItems::write("second", "two"));
    KeyringItems::StoppedService keyring;
    ASSERT_TRUE(keyring.stopped());
    const CredentialStore store(kAppIdentifier);
    {
        SharedInstance<CredentialCallQueue> gone;
        store.read("first", [](std::optional<std::string>) {
            ADD_FAILURE() << "a queue that has gone answered";
        });
    }
    std::optional<std::optional<std::string>> answer;
    store.read("second", [&answer](std::optional<std::string> secret) { answer = secret; });
    keyring.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kCredentialAnswerMilliseconds));
    EXPECT_EQ(*answer, std::optional<std::string>("two"));
}

} // namespace
