/*
 * Runs an executable as a child process and turns its stderr into a list of complete lines that a
 * test can wait for and search. The constructor starts it, waitForLine reads until the wanted line
 * is there, and the destructor ends it. Lines are gathered only inside waitForLine, so lines()
 * shows what had arrived by the last wait.
 */
#pragma once

#include "tests/App/EndToEnd/EndToEndTest.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

// A Kavrin executable, started as a user starts it, with its log on stderr.
class LaunchedApplication {
public:
    explicit LaunchedApplication(const QString& executable) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KAVRIN_LOG_STDERR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setReadChannel(QProcess::StandardError);
        process_.start(executable, {});
        process_.waitForStarted();
    }
    ~LaunchedApplication() {
        process_.terminate();
        if (!process_.waitForFinished(kStepMilliseconds)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    // Waits for a log line; false when the application ended or took too long.
    bool waitForLine(const QString& line) {
        const QDeadlineTimer deadline(kStepMilliseconds);
        while (!lines_.contains(line)) {
            const bool more = process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            collectLines();
            // No more data means the time is up or the process has ended. Its last output was
            // collected just above, so the wanted line may still be there.
            if (!more) {
                return lines_.contains(line);
            }
        }
        return true;
    }
    const QStringList& lines() const { return lines_; }

private:
    void collectLines() {
        pending_ += process_.readAllStandardError();
        const QList<QByteArray> parts = pending_.split('\n');
        // The part after the last newline is unfinished and waits for the next read: "A\nB" adds A
        // and keeps B, while "A\n" keeps nothing.
        pending_ = parts.last();
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            lines_ << QString::fromUtf8(parts.at(i));
        }
    }

    QProcess process_;
    QByteArray pending_;
    QStringList lines_;
};
