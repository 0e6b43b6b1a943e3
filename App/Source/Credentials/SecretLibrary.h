#pragma once

#include <libsecret/secret.h>

#include <string>

// The Secret Service client library, loaded by the credential call queue the
// first time the credential store is used instead of at start-up: it brings
// GIO and GObject with it, which nothing else in the application needs. Only
// its asynchronous calls are used, so a service that does not answer never
// holds up the caller.
struct SecretLibrary {
    decltype(&secret_password_lookup) lookup = nullptr;
    decltype(&secret_password_lookup_finish) lookupFinish = nullptr;
    decltype(&secret_password_store) store = nullptr;
    decltype(&secret_password_store_finish) storeFinish = nullptr;
    decltype(&secret_password_clear) clear = nullptr;
    decltype(&secret_password_clear_finish) clearFinish = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    // Why the library could not be loaded; empty once it is.
    std::string error;

    bool loaded() const { return error.empty(); }

    static SecretLibrary load();
};
