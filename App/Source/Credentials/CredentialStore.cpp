#include "App/Source/Credentials/CredentialStore.h"

#include "App/Source/Credentials/SecretLibrary.h"
#include "Platform/Log/Log.h"

#include <utility>

namespace {

const SecretSchema* credentialSchema() {
    static const SecretSchema schema = {"org.kavrin.Credential",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

} // namespace

CredentialStore::CredentialStore(std::string service) : service_(std::move(service)) {}

std::optional<std::string> CredentialStore::read(const std::string& account) const {
    const SecretLibrary& library = SecretLibrary::shared();
    if (!library.loaded()) {
        Log::notice("Cannot read %s from the credential store: %s", account.c_str(),
                    library.error.c_str());
        return std::nullopt;
    }
    GError* error = nullptr;
    gchar* secret = library.lookup(credentialSchema(), nullptr, &error, "service", service_.c_str(),
                                   "account", account.c_str(), nullptr);
    if (error != nullptr) {
        Log::notice("Cannot read %s from the credential store: %s", account.c_str(),
                    error->message);
        library.freeError(error);
        return std::nullopt;
    }
    if (secret == nullptr) {
        return std::nullopt;
    }
    std::string value(secret);
    library.freePassword(secret);
    return value;
}

bool CredentialStore::write(const std::string& account, const std::string& secret) const {
    const SecretLibrary& library = SecretLibrary::shared();
    if (!library.loaded()) {
        Log::notice("Cannot write %s to the credential store: %s", account.c_str(),
                    library.error.c_str());
        return false;
    }
    GError* error = nullptr;
    const std::string label = service_ + " " + account;
    const gboolean stored = library.store(credentialSchema(), SECRET_COLLECTION_DEFAULT,
                                          label.c_str(), secret.c_str(), nullptr, &error, "service",
                                          service_.c_str(), "account", account.c_str(), nullptr);
    if (error != nullptr || !stored) {
        Log::notice("Cannot write %s to the credential store: %s", account.c_str(),
                    error != nullptr ? error->message : "refused");
        if (error != nullptr) {
            library.freeError(error);
        }
        return false;
    }
    return true;
}
