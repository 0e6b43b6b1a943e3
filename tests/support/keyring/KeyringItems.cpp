#include "tests/support/keyring/KeyringItems.h"

#include "App/Source/Credentials/CredentialSchema.h"
#include "ChannelSettings.h"

#include <libsecret/secret.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace KeyringItems {
namespace {

// The state letter of /proc/PID/stat: "T" once a stop signal has taken hold.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

} // namespace

std::optional<std::string> read(const std::string& account) {
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(credentialSchema(), nullptr, &error, "service", kAppIdentifier,
                                    "account", account.c_str(), nullptr);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    if (secret == nullptr) {
        return std::nullopt;
    }
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

bool write(const std::string& account, const std::string& secret) {
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        credentialSchema(), SECRET_COLLECTION_DEFAULT, "test item", secret.c_str(), nullptr, &error,
        "service", kAppIdentifier, "account", account.c_str(), nullptr);
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return stored != FALSE;
}

StoppedService::StoppedService() {
    const char* pid = std::getenv("KAVRIN_TEST_KEYRING_PID");
    pid_ = pid != nullptr ? static_cast<pid_t>(std::atol(pid)) : 0;
    stopped_ = pid_ > 0 && kill(pid_, SIGSTOP) == 0;
    while (stopped_ && processState(pid_) != 'T') {
        std::this_thread::yield();
    }
}

StoppedService::~StoppedService() {
    resume();
}

void StoppedService::resume() {
    if (stopped_) {
        kill(pid_, SIGCONT);
        stopped_ = false;
    }
}

} // namespace KeyringItems
