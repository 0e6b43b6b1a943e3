/*
 * Runs the credential store's calls one after another over libsecret's asynchronous functions.
 * add() queues a call, startNext() begins it under a fresh number, and the library's callback
 * brings the outcome to finish() under that number, which completes the call and starts the next.
 * If the timer set with the call comes first, noAnswer() fails the running and the waiting calls
 * and sets givenUp_; new calls then fail unasked until the unanswered one succeeds late. Callbacks
 * and timers look the queue up again, as it may be gone by then.
 */
#include "App/Source/Credentials/CredentialCallQueue.h"

#include "App/Source/Credentials/CredentialSchema.h"
#include "App/Source/Credentials/SecretLibrary.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Log/Log.h"
#include "Platform/Storyboard/ModalAlert.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace {

using Call = CredentialCallQueue::Call;
using Outcome = CredentialCallQueue::Outcome;

// libsecret's asynchronous calls finish in the GLib main context of the thread
// that made them, which Qt's event loop iterates only when it is GLib's.
bool eventLoopRunsGLib() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib");
}

void tellUserTheStoreIsSilent() {
    runModalAlert(nullptr,
                  {QStringLiteral("The keyring does not answer."),
                   QStringLiteral("Saved passwords cannot be filled in. A password you enter is "
                                  "kept until Kavrin quits, and saved if the keyring answers "
                                  "again.")});
}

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

// Takes over `error` and frees it after copying its text. Success is derived from the text being
// empty, so a caller that knows of a failure without a GError must set outcome.error first.
Outcome take(const SecretLibrary& library, GError* error, Outcome outcome) {
    if (error != nullptr) {
        outcome.error = error->message;
        library.freeError(error);
    }
    outcome.done = outcome.error.empty();
    return outcome;
}

// The tag is the call's number cast to a pointer and is never dereferenced, so it stays usable
// after the Call is gone.
std::uintptr_t callNumber(gpointer tag) {
    return reinterpret_cast<std::uintptr_t>(tag);
}

// Numbers are unique in the process, so a late answer never passes for the
// call of a queue installed after the one that asked.
std::uintptr_t lastCallNumber = 0;

// Hands the outcome `finishCall` reads with the library to the queue
// installed now; none is once the application is shutting down.
template <typename FinishCall> void deliver(gpointer tag, const FinishCall& finishCall) {
    CredentialCallQueue* queue = SharedInstance<CredentialCallQueue>::ifInstalled();
    if (queue != nullptr) {
        queue->finish(callNumber(tag), finishCall(queue->library()));
    }
}

void readFinished(GObject*, GAsyncResult* result, gpointer tag) {
    deliver(tag, [result](const SecretLibrary& library) {
        GError* error = nullptr;
        gchar* secret = library.lookupFinish(result, &error);
        Outcome outcome;
        // A null secret without an error means that no item was found: the outcome is then done,
        // with no secret.
        if (secret != nullptr) {
            outcome.secret = secret;
            library.freePassword(secret);
        }
        return take(library, error, outcome);
    });
}

void writeFinished(GObject*, GAsyncResult* result, gpointer tag) {
    deliver(tag, [result](const SecretLibrary& library) {
        GError* error = nullptr;
        Outcome outcome;
        if (!library.storeFinish(result, &error) && error == nullptr) {
            outcome.error = "refused";
        }
        return take(library, error, outcome);
    });
}

void removeFinished(GObject*, GAsyncResult* result, gpointer tag) {
    deliver(tag, [result](const SecretLibrary& library) {
        GError* error = nullptr;
        // False without an error: there was no item to remove.
        library.clearFinish(result, &error);
        return take(library, error, Outcome{});
    });
}

} // namespace

CredentialCallQueue::CredentialCallQueue() = default;
CredentialCallQueue::~CredentialCallQueue() = default;

CredentialCallQueue& CredentialCallQueue::shared() {
    return SharedInstance<CredentialCallQueue>::current();
}

void CredentialCallQueue::add(Call call) {
    waiting_.push_back(std::move(call));
    startNext();
}

// Entries are never removed, so whatever `resume` captures must stay alive as long as the queue
// can call it.
void CredentialCallQueue::whenAnsweringAgain(std::function<void()> resume) {
    onAnsweringAgain_.push_back(std::move(resume));
}

const SecretLibrary& CredentialCallQueue::library() {
    if (!library_) {
        library_ = std::make_unique<const SecretLibrary>(SecretLibrary::load());
    }
    return *library_;
}

// Why no call can reach the service now; empty while one can.
std::string CredentialCallQueue::unusable() {
    if (givenUp_) {
        return "it did not answer in time";
    }
    if (!library().loaded()) {
        return library().error;
    }
    if (!eventLoopRunsGLib()) {
        return "the event loop does not run GLib's sources";
    }
    return {};
}

void CredentialCallQueue::startNext() {
    // Calls that cannot be made are taken off in order and failed, each by its own posted timer;
    // one that can be made fills running_ and so ends the loop.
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

void CredentialCallQueue::begin(const Call& call) {
    const SecretLibrary& secrets = library();
    const std::uintptr_t number = ++lastCallNumber;
    // The number is kept after running_ is emptied, so that the late answer to a call given up on
    // can still be recognised.
    runningNumber_ = number;
    gpointer tag = reinterpret_cast<gpointer>(number);
    const char* service = call.service.c_str();
    const char* account = call.account.c_str();
    switch (call.kind) {
    case Call::Kind::Read:
        // The attribute names and values form a variable argument list, which the final nullptr
        // ends.
        secrets.lookup(credentialSchema(), nullptr, &readFinished, tag, "service", service,
                       "account", account, nullptr);
        break;
    case Call::Kind::Write: {
        const std::string label = call.service + " " + call.account;
        secrets.store(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                      call.secret.c_str(), nullptr, &writeFinished, tag, "service", service,
                      "account", account, nullptr);
        break;
    }
    case Call::Kind::Remove:
        secrets.clear(credentialSchema(), nullptr, &removeFinished, tag, "service", service,
                      "account", account, nullptr);
        break;
    }
    // The timer is not cancelled when the answer comes; noAnswer() then finds another number, or
    // nothing running, and returns.
    QTimer::singleShot(CredentialStore::kAnswerBoundMilliseconds, QCoreApplication::instance(),
                       [number] {
                           if (auto* queue = SharedInstance<CredentialCallQueue>::ifInstalled()) {
                               queue->noAnswer(number);
                           }
                       });
}

void CredentialCallQueue::finish(std::uintptr_t number, const Outcome& outcome) {
    // Say call 7 passes the bound: running_ is empty, givenUp_ is true and runningNumber_ stays 7,
    // since nothing new begins. An answer numbered 7 then goes to answeredLate(); other numbers
    // are dropped below.
    if (givenUp_ && number == runningNumber_) {
        answeredLate(outcome);
        return;
    }
    if (!running_ || number != runningNumber_) {
        return;
    }
    // running_ is emptied before the completion runs, because the completion may add() a call.
    // That call queues behind the waiting ones and add() starts the front one; startNext() below
    // then finds running_ set and does nothing.
    Call call = std::move(*running_);
    running_.reset();
    complete(call, outcome);
    startNext();
}

// Its completion has run already. A call carried out shows the service is
// back; whatever it wrote may be older than what was kept since.
void CredentialCallQueue::answeredLate(const Outcome& outcome) {
    if (!outcome.done) {
        Log::notice("The credential store's late answer is a failure: %s", outcome.error.c_str());
        return;
    }
    Log::line("The credential store answers again");
    // Cleared before the loop, since a resume may add() calls, which unusable() would otherwise
    // turn away. A resume must not register another one, as that could reallocate the vector being
    // iterated.
    givenUp_ = false;
    for (const auto& resume : onAnsweringAgain_) {
        resume();
    }
}

void CredentialCallQueue::noAnswer(std::uintptr_t number) {
    if (!running_ || number != runningNumber_) {
        return;
    }
    // Set before the completions run, so that a call they add fails through startNext() instead of
    // reaching the service.
    givenUp_ = true;
    Log::notice("The credential store did not answer within %d ms; it is not asked again "
                "until it answers",
                CredentialStore::kAnswerBoundMilliseconds);
    Call call = std::move(*running_);
    running_.reset();
    // The waiting calls are moved out first, so calls added by the completions do not change the
    // deque being iterated.
    const std::deque<Call> waiting = std::exchange(waiting_, {});
    if (!toldUser_) {
        toldUser_ = true;
        // Posted, so that the completions below run before the modal alert opens.
        QTimer::singleShot(0, QCoreApplication::instance(), tellUserTheStoreIsSilent);
    }
    const Outcome silent{false, {}, "no answer"};
    complete(call, silent);
    for (const Call& each : waiting) {
        complete(each, silent);
    }
}

void CredentialCallQueue::complete(const Call& call, const Outcome& outcome) {
    if (!outcome.done) {
        const auto [verb, preposition] = failureWords(call.kind);
        Log::notice("Cannot %s %s %s the credential store: %s", verb, call.account.c_str(),
                    preposition, outcome.error.c_str());
    }
    // A failed read hands over nothing, just as a missing item does, so the reader cannot tell the
    // two apart; only the failure leaves a log line.
    if (call.kind == Call::Kind::Read) {
        if (call.onRead) {
            call.onRead(outcome.done ? outcome.secret : std::nullopt);
        }
    } else if (call.onChange) {
        call.onChange(outcome.done);
    }
}
