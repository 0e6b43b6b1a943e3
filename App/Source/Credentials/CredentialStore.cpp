/*
 * Wraps each request in a Call under this object's service name and adds it to the process-wide
 * queue, which does the work and runs the completion. The names and the secret are copied into the
 * Call, so the caller's strings need not outlive the method.
 */
#include "App/Source/Credentials/CredentialStore.h"

#include "App/Source/Credentials/CredentialCallQueue.h"

#include <utility>

using Call = CredentialCallQueue::Call;

CredentialStore::CredentialStore(std::string service) : service_(std::move(service)) {}

void CredentialStore::read(const std::string& account, ReadCompletion completion) const {
    // The fields of a Call are filled by position; a read leaves the secret and the change
    // completion empty.
    CredentialCallQueue::shared().add(
        {Call::Kind::Read, service_, account, {}, std::move(completion), {}});
}

void CredentialStore::write(const std::string& account, const std::string& secret,
                            ChangeCompletion completion) const {
    CredentialCallQueue::shared().add(
        {Call::Kind::Write, service_, account, secret, {}, std::move(completion)});
}

void CredentialStore::whenAnsweringAgain(std::function<void()> resume) {
    CredentialCallQueue::shared().whenAnsweringAgain(std::move(resume));
}

void CredentialStore::remove(const std::string& account, ChangeCompletion completion) const {
    CredentialCallQueue::shared().add(
        {Call::Kind::Remove, service_, account, {}, {}, std::move(completion)});
}
