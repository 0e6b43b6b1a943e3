#include "App/Source/HelperInstallation.h"

#include <cstdlib>

HelperInstallation HelperInstallation::forBundle(const Bundle& bundle) {
    const char* root = std::getenv("KAVRIN_INSTALL_ROOT");
    return HelperInstallation{
        root != nullptr && *root != '\0' ? HelperJobPaths(root) : HelperJobPaths::system(),
        bundle.helperPath().parent_path() / "KavrinHelperInstaller", bundle.helperPath()};
}
