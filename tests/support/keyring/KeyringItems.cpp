/*
 * Reads and writes the application's keyring items with blocking libsecret calls, and can freeze
 * the service that holds them. Items are found by the application identifier and the account name.
 * StoppedService asks the session bus for the service's process, stops it and waits until the stop
 * shows in /proc; resume() or the destructor lets it run again.
 */
#include "tests/support/keyring/KeyringItems.h"

#include "App/Source/Credentials/CredentialSchema.h"
#include "ChannelSettings.h"

#include <libsecret/secret.h>

#include <csignal>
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
    // The name in parentheses may itself hold spaces or parentheses, so the last one is sought: in
    // "12 (a b) S 1" it is at 7 and the state at 9.
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

} // namespace

// A failed lookup and a missing item both give nothing.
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
    // libsecret's own free function clears the memory before releasing it.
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

namespace {

// The process that owns the service's name on the session bus now: after a
// call to the service, so that one is there (the bus starts one on demand).
pid_t serviceProcess() {
    // Made for its side effect; the result does not matter.
    read("service-owner");
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_error_free(error);
        return 0;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        g_error_free(error);
        return 0;
    }
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return static_cast<pid_t>(pid);
}

} // namespace

StoppedService::StoppedService() : pid_(serviceProcess()) {
    // The check for a positive id matters: kill() with 0 would stop the caller's own process
    // group.
    stopped_ = pid_ > 0 && kill(pid_, SIGSTOP) == 0;
    // kill() may return before the process has stopped, and until then it could still answer a
    // call.
    while (stopped_ && processState(pid_) != 'T') {
        std::this_thread::yield();
    }
}

StoppedService::~StoppedService() {
    resume();
}

void StoppedService::resume() {
    // The flag makes a second call, such as the destructor's after an explicit resume(), do
    // nothing.
    if (stopped_) {
        kill(pid_, SIGCONT);
        stopped_ = false;
    }
}

} // namespace KeyringItems
