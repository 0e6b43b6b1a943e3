#pragma once

#include <functional>
#include <optional>
#include <string>

// Secrets of one application in the user's credential store (the desktop's
// Secret Service keyring), each item named by an account under the service.
//
// Nothing here waits for the service: every call returns at once and its
// completion runs later on the main thread. The process's calls reach the
// service one at a time, in the order they were made. When the service does
// not answer a call within kAnswerBoundMilliseconds, that call fails and so
// does every later one, without asking the service, until the late answer to
// that call comes; the user is told once in the run. Main thread only.
class CredentialStore {
public:
    static constexpr int kAnswerBoundMilliseconds = 5000;

    // Nothing when there is no item or it cannot be read.
    using ReadCompletion = std::function<void(std::optional<std::string> secret)>;
    // False when the store was not changed.
    using ChangeCompletion = std::function<void(bool done)>;

    explicit CredentialStore(std::string service);

    // Failures are logged, never with the secret.
    void read(const std::string& account, ReadCompletion completion) const;
    // Creates or replaces the item; on failure the previous item stays.
    void write(const std::string& account, const std::string& secret,
               ChangeCompletion completion) const;
    // Done also when there was no item.
    void remove(const std::string& account, ChangeCompletion completion) const;

    // `resume` runs when a service given up on has carried out the call it
    // left unanswered: what that call wrote may be older than what was kept.
    static void whenAnsweringAgain(std::function<void()> resume);

private:
    std::string service_;
};
