#pragma once

#include "App/Source/Credentials/PasswordItem.h"

#include <QString>

#include <map>

// The run's password items, one per account name, made on first use and kept
// for the run: what a run knows of a password outlives the screens that ask.
// main() makes it (a SharedInstance) after the credential call queue. Main
// thread only.
class PasswordItems {
public:
    static PasswordItem& named(const QString& account);

private:
    std::map<QString, PasswordItem> items_;
};
