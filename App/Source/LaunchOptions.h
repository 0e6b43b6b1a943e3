#pragma once

#include <QString>
#include <QStringList>

// What the user asked for on the command line: which entry of the main
// interface file to open ("classic", "all-in-one"; empty for the file's
// initial scene).
struct LaunchOptions {
    QString entry;
};

// Reads the command line. --help and --version print their text and end the
// process with status 0; an unknown option or --screen value prints the error
// and ends it with status 2.
LaunchOptions parseLaunchOptions(const QStringList& arguments);
