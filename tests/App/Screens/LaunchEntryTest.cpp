// The built Kavrin started as a user starts it: the entry the command line
// names, and clear errors for entries it does not have.
#include "ChannelSettings.h"
#include "Platform/ServiceManagement/DetachedHelper.h"
#include "Platform/ServiceManagement/HelperJobPaths.h"
#include "tests/support/files/TrustedFolder.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built program as a child process and judges it by its exit status and by what it writes
// to its two output streams. Runs that end by themselves go through a helper that waits for the
// end and hands back status and both streams together. The window launch does not end by itself,
// so its test reads standard error until the awaited scene line, the program's exit or a deadline,
// then stops the program and its helper.
struct Finished {
    int status;
    QString errors;
    QString output;
};

Finished runToEnd(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(KAVRIN_APP_EXECUTABLE), arguments);
    process.waitForFinished(30000);
    // Both streams are read after the wait, so for a finished run they hold everything it wrote.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

TEST(LaunchEntry, AnUnknownEntryEndsWithStatus2AndHelpNamesTheProgram) {
    const Finished unknown = runToEnd({QStringLiteral("--screen"), QStringLiteral("fancy")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.errors.contains(QStringLiteral("unknown screen 'fancy'")))
        << unknown.errors.toStdString();
    EXPECT_EQ(runToEnd({QStringLiteral("--version")}).status, 0);
    const Finished help = runToEnd({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("Usage: Kavrin [options]\n")))
        << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--screen <screen>")));
}

// As root: the helper chain installs into a folder of the test's own.
TEST(LaunchEntry, ScreenClassicOpensTheSignInWindow) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the launch installs the helper, which needs root";
    }
    const TrustedFolder folder;
    const fs::path& root = folder.path();
    fs::create_directories(root / "sock");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The scene lines awaited below are looked for on standard error, so the log has to go there.
    environment.insert(QStringLiteral("KAVRIN_LOG_STDERR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KAVRIN_INSTALL_ROOT"),
                       QString::fromStdString(root / "system"));
    environment.insert(QStringLiteral("KAVRIN_SOCKET_DIR"), QString::fromStdString(root / "sock"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // waitForReadyRead() heeds the current read channel only; left on standard output, it would
    // not wake for log lines.
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(KAVRIN_APP_EXECUTABLE),
                  {QStringLiteral("--screen"), QStringLiteral("classic")});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    // Output is added up because a line may arrive split over two reads. A program that exits
    // early ends the loop without using up the 30 seconds.
    while (!output.contains("Showing scene ClassicWindow") && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output += process.readAllStandardError();
    }
    process.kill();
    process.waitForFinished();
    // Killing the program does not end a detached helper. The paths start from the same root the
    // environment named, so they lead to this launch's pid file.
    const HelperJobPaths paths(root / "system", kHelperJobFolders);
    stopDetachedHelper(paths.pidFile(kXPCServiceIdentifier),
                       paths.installedHelper(kXPCServiceIdentifier));
    EXPECT_TRUE(output.contains("Showing scene ClassicWindow")) << output.toStdString();
    EXPECT_FALSE(output.contains("Showing scene ConnectWindow"));
}

} // namespace
