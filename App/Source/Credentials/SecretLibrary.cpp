/*
 * Opens libsecret at run time and fills a table of function pointers; an empty error text marks
 * the table as usable.
 */
#include "App/Source/Credentials/SecretLibrary.h"

#include <dlfcn.h>

namespace {

constexpr const char* kLibrary = "libsecret-1.so.0";

// The pointer's type comes from the member passed in, which takes it from the libsecret header, so
// the name must be that same function's.
template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

SecretLibrary SecretLibrary::load() {
    SecretLibrary secret;
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. The handle is never
    // closed, which keeps the pointers valid for the rest of the process.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        secret.error = dlerror();
        return secret;
    }
    // GLib's g_error_free comes through libsecret's own dependencies.
    if (!resolve(library, "secret_password_lookup", secret.lookup) ||
        !resolve(library, "secret_password_lookup_finish", secret.lookupFinish) ||
        !resolve(library, "secret_password_store", secret.store) ||
        !resolve(library, "secret_password_store_finish", secret.storeFinish) ||
        !resolve(library, "secret_password_clear", secret.clear) ||
        !resolve(library, "secret_password_clear_finish", secret.clearFinish) ||
        !resolve(library, "secret_password_free", secret.freePassword) ||
        !resolve(library, "g_error_free", secret.freeError)) {
        // The chain stops at the first missing name and leaves the later pointers null, so
        // loaded() has to be asked before any call.
        secret.error = std::string(kLibrary) + " lacks a function it should have";
    }
    return secret;
}
