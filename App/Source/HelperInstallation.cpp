/*
 * Takes the installer from the folder of the bundled helper, and leaves administratorRights at its
 * default member value.
 */
#include "App/Source/HelperInstallation.h"

#include "Shared/Channel/ProductEnvironment.h"

HelperInstallation HelperInstallation::forBundle(const Bundle& bundle) {
    return HelperInstallation{HelperJobPaths(installRoot(), kHelperJobFolders),
                              bundle.helperPath().parent_path() / "KavrinHelperInstaller",
                              bundle.helperPath()};
}
