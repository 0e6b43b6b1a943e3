#include "App/Source/HelperInstallation.h"

#include <cstdlib>

HelperInstallation HelperInstallation::forBundle(const Bundle& bundle) {
    const char* root = std::getenv("KAVRIN_INSTALL_ROOT");
    return HelperInstallation{
        HelperJobPaths(root != nullptr && *root != '\0' ? root : "/", kHelperJobFolders),
        bundle.helperPath().parent_path() / "KavrinHelperInstaller", bundle.helperPath()};
}
