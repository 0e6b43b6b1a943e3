#pragma once

#include "App/Source/Credentials/CredentialStore.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SecretLibrary;

// The process's calls to the credential store, one at a time; main() makes it
// (a SharedInstance) before any CredentialStore is used. A call the service
// has not answered by the bound is failed and left to run: the service may
// still carry it out, and its late answer is the sign that the service is
// back. The client library is loaded when the first call needs it. Main
// thread only.
class CredentialCallQueue {
public:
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

    CredentialCallQueue();
    ~CredentialCallQueue();
    CredentialCallQueue(const CredentialCallQueue&) = delete;
    CredentialCallQueue& operator=(const CredentialCallQueue&) = delete;

    static CredentialCallQueue& shared();

    void add(Call call);
    void whenAnsweringAgain(std::function<void()> resume);

    // Loaded on the first call.
    const SecretLibrary& library();
    // The service's answer to the call it was given as `number`.
    void finish(std::uintptr_t number, const Outcome& outcome);

private:
    std::string unusable();
    void startNext();
    void begin(const Call& call);
    void answeredLate(const Outcome& outcome);
    void noAnswer(std::uintptr_t number);
    static void complete(const Call& call, const Outcome& outcome);

    std::unique_ptr<const SecretLibrary> library_;
    std::deque<Call> waiting_;
    std::optional<Call> running_;
    std::uintptr_t runningNumber_ = 0;
    // From a call unanswered at the bound until its late answer, if any.
    bool givenUp_ = false;
    bool toldUser_ = false;
    std::vector<std::function<void()>> onAnsweringAgain_;
};
