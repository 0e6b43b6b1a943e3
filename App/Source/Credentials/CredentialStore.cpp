#include "App/Source/Credentials/CredentialStore.h"

#include "App/Source/Credentials/CredentialSchema.h"
#include "App/Source/Credentials/SecretLibrary.h"
#include "App/Source/Utils/Alert.h"
#include "Platform/Log/Log.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace {

// libsecret's asynchronous calls finish in the GLib main context of the thread
// that made them, which Qt's event loop iterates only when it is GLib's.
bool eventLoopRunsGLib() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib");
}

void tellUserTheStoreIsSilent() {
    Alert(QStringLiteral("The keyring does not answer."),
          QStringLiteral("Saved passwords cannot be filled in. A password you enter is kept until "
                         "Kavrin quits, and saved if the keyring answers again."))
        .runModal(QApplication::activeWindow());
}

struct Call {
    enum class Kind { Read, Write, Remove };
    Kind kind;
    std::string service;
    std::string account;
    std::string secret;
    CredentialStore::ReadCompletion onRead;
    CredentialStore::ChangeCompletion onChange;
};

struct Outcome {
    bool done = false;
    std::optional<std::string> secret;
    std::string error;
};

// "Cannot <verb> <account> <preposition> the credential store".
std::pair<const char*, const char*> failureWords(Call::Kind kind) {
    switch (kind) {
    case Call::Kind::Read:
        return {"read", "from"};
    case Call::Kind::Write:
        return {"write", "to"};
    case Call::Kind::Remove:
        return {"remove", "from"};
    }
    return {"use", "in"};
}

// The process's calls to the service, one at a time. A call the service has
// not answered by the bound is failed and left to run: the service may still
// carry it out, and its late answer is the sign that the service is back.
class CallQueue {
public:
    static CallQueue& shared() {
        static CallQueue queue;
        return queue;
    }

    void add(Call call) {
        waiting_.push_back(std::move(call));
        startNext();
    }

    void whenAnsweringAgain(std::function<void()> resume) {
        onAnsweringAgain_.push_back(std::move(resume));
    }

    static void readFinished(GObject*, GAsyncResult* result, gpointer tag) {
        const SecretLibrary& library = SecretLibrary::shared();
        GError* error = nullptr;
        gchar* secret = library.lookupFinish(result, &error);
        Outcome outcome;
        if (secret != nullptr) {
            outcome.secret = secret;
            library.freePassword(secret);
        }
        shared().finish(tag, take(error, outcome));
    }

    static void writeFinished(GObject*, GAsyncResult* result, gpointer tag) {
        GError* error = nullptr;
        Outcome outcome;
        if (!SecretLibrary::shared().storeFinish(result, &error) && error == nullptr) {
            outcome.error = "refused";
        }
        shared().finish(tag, take(error, outcome));
    }

    static void removeFinished(GObject*, GAsyncResult* result, gpointer tag) {
        GError* error = nullptr;
        // False without an error: there was no item to remove.
        SecretLibrary::shared().clearFinish(result, &error);
        Outcome outcome;
        shared().finish(tag, take(error, outcome));
    }

private:
    static Outcome take(GError* error, Outcome outcome) {
        if (error != nullptr) {
            outcome.error = error->message;
            SecretLibrary::shared().freeError(error);
        }
        outcome.done = outcome.error.empty();
        return outcome;
    }

    // Why no call can reach the service now; empty while one can.
    std::string unusable() const {
        if (givenUp_) {
            return "it did not answer in time";
        }
        const SecretLibrary& library = SecretLibrary::shared();
        if (!library.loaded()) {
            return library.error;
        }
        if (!eventLoopRunsGLib()) {
            return "the event loop does not run GLib's sources";
        }
        return {};
    }

    void startNext() {
        while (!running_ && !waiting_.empty()) {
            Call call = std::move(waiting_.front());
            waiting_.pop_front();
            const std::string why = unusable();
            if (!why.empty()) {
                // Completions never run inside the call that asked.
                QTimer::singleShot(0, QCoreApplication::instance(), [call = std::move(call), why] {
                    complete(call, {false, {}, why});
                });
                continue;
            }
            running_ = std::move(call);
            begin(*running_);
        }
    }

    void begin(const Call& call) {
        const SecretLibrary& library = SecretLibrary::shared();
        const std::uintptr_t number = ++runningNumber_;
        gpointer tag = reinterpret_cast<gpointer>(number);
        const char* service = call.service.c_str();
        const char* account = call.account.c_str();
        switch (call.kind) {
        case Call::Kind::Read:
            library.lookup(credentialSchema(), nullptr, &CallQueue::readFinished, tag, "service",
                           service, "account", account, nullptr);
            break;
        case Call::Kind::Write: {
            const std::string label = call.service + " " + call.account;
            library.store(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                          call.secret.c_str(), nullptr, &CallQueue::writeFinished, tag, "service",
                          service, "account", account, nullptr);
            break;
        }
        case Call::Kind::Remove:
            library.clear(credentialSchema(), nullptr, &CallQueue::removeFinished, tag, "service",
                          service, "account", account, nullptr);
            break;
        }
        QTimer::singleShot(CredentialStore::kAnswerBoundMilliseconds, QCoreApplication::instance(),
                           [number] { shared().noAnswer(number); });
    }

    void finish(gpointer tag, const Outcome& outcome) {
        const auto number = reinterpret_cast<std::uintptr_t>(tag);
        if (givenUp_ && number == runningNumber_) {
            answeredLate(outcome);
            return;
        }
        if (!running_ || number != runningNumber_) {
            return;
        }
        Call call = std::move(*running_);
        running_.reset();
        complete(call, outcome);
        startNext();
    }

    // Its completion has run already. A call carried out shows the service is
    // back; whatever it wrote may be older than what was kept since.
    void answeredLate(const Outcome& outcome) {
        if (!outcome.done) {
            Log::notice("The credential store's late answer is a failure: %s",
                        outcome.error.c_str());
            return;
        }
        Log::line("The credential store answers again");
        givenUp_ = false;
        for (const auto& resume : onAnsweringAgain_) {
            resume();
        }
    }

    void noAnswer(std::uintptr_t number) {
        if (!running_ || number != runningNumber_) {
            return;
        }
        givenUp_ = true;
        Log::notice("The credential store did not answer within %d ms; it is not asked again "
                    "until it answers",
                    CredentialStore::kAnswerBoundMilliseconds);
        Call call = std::move(*running_);
        running_.reset();
        const std::deque<Call> waiting = std::exchange(waiting_, {});
        if (!toldUser_) {
            toldUser_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), tellUserTheStoreIsSilent);
        }
        const Outcome silent{false, {}, "no answer"};
        complete(call, silent);
        for (const Call& each : waiting) {
            complete(each, silent);
        }
    }

    static void complete(const Call& call, const Outcome& outcome) {
        if (!outcome.done) {
            const auto [verb, preposition] = failureWords(call.kind);
            Log::notice("Cannot %s %s %s the credential store: %s", verb, call.account.c_str(),
                        preposition, outcome.error.c_str());
        }
        if (call.kind == Call::Kind::Read) {
            if (call.onRead) {
                call.onRead(outcome.done ? outcome.secret : std::nullopt);
            }
        } else if (call.onChange) {
            call.onChange(outcome.done);
        }
    }

    std::deque<Call> waiting_;
    std::optional<Call> running_;
    std::uintptr_t runningNumber_ = 0;
    // From a call unanswered at the bound until its late answer, if any.
    bool givenUp_ = false;
    bool toldUser_ = false;
    std::vector<std::function<void()>> onAnsweringAgain_;
};

} // namespace

CredentialStore::CredentialStore(std::string service) : service_(std::move(service)) {}

void CredentialStore::read(const std::string& account, ReadCompletion completion) const {
    CallQueue::shared().add({Call::Kind::Read, service_, account, {}, std::move(completion), {}});
}

void CredentialStore::write(const std::string& account, const std::string& secret,
                            ChangeCompletion completion) const {
    CallQueue::shared().add(
        {Call::Kind::Write, service_, account, secret, {}, std::move(completion)});
}

void CredentialStore::whenAnsweringAgain(std::function<void()> resume) {
    CallQueue::shared().whenAnsweringAgain(std::move(resume));
}

void CredentialStore::remove(const std::string& account, ChangeCompletion completion) const {
    CallQueue::shared().add({Call::Kind::Remove, service_, account, {}, {}, std::move(completion)});
}
