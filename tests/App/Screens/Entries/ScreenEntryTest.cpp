// `Kavrin --screen NAME` opens the scene of that entry. The application runs
// offscreen with its log on stderr and a home of its own (so its own store);
// the real helper is installed beforehand into a temporary root (as root,
// which CI is), so each launch's helper chain ends with a version check and
// starts no installer that could outlive it.
#include "ChannelSettings.h"
#include "Platform/ServiceManagement/DetachedHelper.h"
#include "Platform/ServiceManagement/HelperJob.h"
#include "Platform/ServiceManagement/JobBless.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "tests/support/files/HomeVariables.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMilliseconds = 60000;

class LaunchedEntry {
public:
    LaunchedEntry(const QString& entry, const fs::path& root) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KAVRIN_LOG_STDERR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        for (const auto& [name, value] : homeVariables(root / "home")) {
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        }
        process_.setProcessEnvironment(environment);
        process_.setReadChannel(QProcess::StandardError);
        process_.start(QStringLiteral(KAVRIN_APP_EXECUTABLE), {QStringLiteral("--screen"), entry});
        process_.waitForStarted();
    }
    ~LaunchedEntry() {
        process_.terminate();
        if (!process_.waitForFinished(kWaitMilliseconds)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    LaunchedEntry(const LaunchedEntry&) = delete;
    LaunchedEntry& operator=(const LaunchedEntry&) = delete;

    // Waits for a log line that starts with `start`; false when the
    // application ended or took too long.
    bool waitForLineStarting(const QString& start) {
        const QDeadlineTimer deadline(kWaitMilliseconds);
        while (!hasLineStarting(start)) {
            if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                output_ += process_.readAllStandardError();
                return hasLineStarting(start);
            }
            output_ += process_.readAllStandardError();
        }
        return true;
    }
    const QString& output() const { return output_; }

private:
    bool hasLineStarting(const QString& start) const {
        const QStringList lines = output_.split(QLatin1Char('\n'));
        return std::any_of(lines.begin(), lines.end(),
                           [&start](const QString& line) { return line.startsWith(start); });
    }

    QProcess process_;
    QString output_;
};

class ScreenEntryTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "the helper chain at launch installs the helper, which needs root";
        }
        // Under /run: root-owned folders all the way up, as the helper's
        // check of the programs it is given requires.
        char pattern[] = "/run/kavrin-entry-XXXXXX";
        root = mkdtemp(pattern);
        fs::permissions(root, fs::perms(0755));
        fs::create_directories(root / "sock");
        fs::create_directories(root / "home");
        // Read by the installer, the helper it starts and the application.
        setenv("KAVRIN_INSTALL_ROOT", (root / "system").c_str(), 1);
        setenv("KAVRIN_SOCKET_DIR", (root / "sock").c_str(), 1);
        AuthorizedRun run;
        ASSERT_TRUE(blessHelper(kXPCServiceIdentifier, KAVRIN_INSTALLER, KAVRIN_BUNDLED_HELPER,
                                installerPassedOnVariables(), run))
            << run.errorOutput;
    }
    void TearDown() override {
        if (!root.empty()) {
            const HelperJobPaths paths(root / "system", kHelperJobFolders);
            stopDetachedHelper(paths.pidFile(kXPCServiceIdentifier),
                               paths.installedHelper(kXPCServiceIdentifier));
            fs::remove_all(root);
        }
    }

    fs::path root;
};

} // namespace

// The all-in-one screen's load step logs the time; the classic scene does
// not. Each launch runs until its helper chain has had the helper's version.
TEST_F(ScreenEntryTest, AllInOneOpensTheMainScreenAndClassicDoesNot) {
    const QString chainDone = QStringLiteral("Current helper version: ");
    {
        LaunchedEntry allInOne(QStringLiteral("all-in-one"), root);
        EXPECT_TRUE(allInOne.waitForLineStarting(chainDone)) << allInOne.output().toStdString();
        EXPECT_TRUE(allInOne.output().contains(QStringLiteral("\nunix current time is ")))
            << allInOne.output().toStdString();
    }
    LaunchedEntry classic(QStringLiteral("classic"), root);
    ASSERT_TRUE(classic.waitForLineStarting(chainDone)) << classic.output().toStdString();
    EXPECT_FALSE(classic.output().contains(QStringLiteral("unix current time is")));
}
