/*
 * Keeps one password in the credential store, with a copy in known_ that stands in when the store
 * fails. save() and load() use the store until a write or removal fails; from then on inMemory_
 * makes both work from known_ alone, until storeAgain() is told that the store is back. The
 * store's callbacks capture this, so the item must outlive them.
 */
#include "App/Source/Credentials/PasswordItem.h"

#include "App/Source/Credentials/PrivateSettings.h"
#include "ChannelSettings.h"
#include "Platform/Log/Log.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

#include <utility>

PasswordItem::PasswordItem(QString account) : store_(kAppIdentifier), account_(std::move(account)) {
    CredentialStore::whenAnsweringAgain([this] { storeAgain(); });
}

void PasswordItem::save(const std::optional<QString>& value, std::function<void(bool)> done) {
    ++saves_;
    known_ = value;
    auto finish = [this, done = std::move(done)](bool stored) {
        if (!stored) {
            keepInMemory();
        }
        if (done) {
            done(stored);
        }
    };
    if (inMemory_) {
        QTimer::singleShot(0, QCoreApplication::instance(), [finish] { finish(false); });
    } else if (value) {
        store_.write(account_.toStdString(), value->toStdString(), finish);
    } else {
        store_.remove(account_.toStdString(), finish);
    }
}

void PasswordItem::load(std::function<void(std::optional<QString>)> done) {
    if (inMemory_) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [this, done = std::move(done)] { done(known_); });
        return;
    }
    // If a save() comes while the read is under way, saves_ goes from, say, 2 to 3, and the answer
    // is then taken from known_ instead of the older secret that was read.
    const unsigned savesBefore = saves_;
    store_.read(account_.toStdString(), [this, savesBefore, done = std::move(done)](
                                            std::optional<std::string> secret) {
        // The store serves calls in order: a write that failed before this read
        // has put the item in memory by now.
        if (inMemory_ || saves_ != savesBefore) {
            done(known_);
            return;
        }
        if (secret) {
            known_ = QString::fromStdString(*secret);
        } else if (const QVariant legacy = QSettings().value(account_); legacy.isValid()) {
            known_ = legacy.toString();
            // The password is handed over below without waiting for this write to finish.
            moveIntoStore(*known_);
        } else {
            known_.reset();
        }
        done(known_);
    });
}

// The store may have carried out a write that the kept password replaced.
void PasswordItem::storeAgain() {
    if (!inMemory_) {
        return;
    }
    // Cleared first, or save() would take the in-memory path again.
    inMemory_ = false;
    // With no save so far, it was a failed moveIntoStore() that set inMemory_. The settings still
    // hold the password then, and the next load() asks the store again.
    if (saves_ > 0) {
        save(known_);
    }
}

void PasswordItem::keepInMemory() {
    inMemory_ = true;
    if (!toldInMemory_) {
        toldInMemory_ = true;
        Log::line("Password not saved: the credential store cannot be reached; it is kept for "
                  "this run only");
    }
}

// Kept in the settings while the store refuses it, so it is not lost.
void PasswordItem::moveIntoStore(const QString& password) {
    store_.write(account_.toStdString(), password.toStdString(), [this](bool stored) {
        if (!stored) {
            inMemory_ = true;
            return;
        }
        QSettings settings;
        // The old copy goes only once the store has reported the password as written.
        settings.remove(account_);
        PrivateSettings::sync(settings);
    });
}
