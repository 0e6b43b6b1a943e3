#pragma once

#include "App/Source/Credentials/CredentialStore.h"

#include <QString>

#include <functional>
#include <optional>

// One password of the application in the user's credential store, as this run
// knows it. Its account name is also the key under which an earlier version
// kept the password in the user settings. Once the store fails to take the
// password (it cannot be reached, refuses, or does not answer), the password
// is kept in memory for the rest of the run and the store is not asked again,
// unless a store that did not answer comes back: the kept password is then
// saved. Main thread only; completions run later, on the main thread.
class PasswordItem {
public:
    explicit PasswordItem(QString account);

    // What this run last saved or loaded; nothing before either.
    const std::optional<QString>& known() const { return known_; }

    // Creates or replaces the item, or removes it for nothing. `done` learns
    // whether the credential store now holds what was saved.
    void save(const std::optional<QString>& value, std::function<void(bool stored)> done = {});

    // The item's text. When the store has none, or cannot be read, a value the
    // user settings hold under the account name is the answer: it is moved into
    // the store, and removed from the settings once the store holds it. A save
    // made while the store is being read wins over what the read finds.
    void load(std::function<void(std::optional<QString>)> done);

private:
    void storeAgain();
    void keepInMemory();
    void moveIntoStore(const QString& password);

    const CredentialStore store_;
    const QString account_;
    std::optional<QString> known_;
    unsigned saves_ = 0;
    bool inMemory_ = false;
    bool toldInMemory_ = false;
};
