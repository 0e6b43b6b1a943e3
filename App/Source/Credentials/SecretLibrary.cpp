#include "App/Source/Credentials/SecretLibrary.h"

#include <dlfcn.h>

namespace {

constexpr const char* kLibrary = "libsecret-1.so.0";

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

SecretLibrary load() {
    SecretLibrary secret;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        secret.error = dlerror();
        return secret;
    }
    if (!resolve(library, "secret_password_lookup_sync", secret.lookup) ||
        !resolve(library, "secret_password_store_sync", secret.store) ||
        !resolve(library, "secret_password_free", secret.freePassword) ||
        !resolve(library, "g_error_free", secret.freeError)) {
        secret.error = std::string(kLibrary) + " lacks a function it should have";
    }
    return secret;
}

} // namespace

const SecretLibrary& SecretLibrary::shared() {
    static const SecretLibrary secret = load();
    return secret;
}
