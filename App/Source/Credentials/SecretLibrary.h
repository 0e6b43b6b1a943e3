#pragma once

#include <libsecret/secret.h>

#include <string>

// The Secret Service client library, loaded the first time the credential
// store is used instead of at start-up: it brings GIO and GObject with it,
// which nothing else in the application needs.
struct SecretLibrary {
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    // Why the library could not be loaded; empty once it is.
    std::string error;

    bool loaded() const { return error.empty(); }

    // The process's library, loaded on the first call.
    static const SecretLibrary& shared();
};
