/*
 * Runs the installer's bless command through the given elevator and reduces the outcome to one
 * bool.
 */
#include "Platform/ServiceManagement/JobBless.h"

bool blessHelper(const std::string& label, const std::filesystem::path& installer,
                 const std::filesystem::path& bundledHelper,
                 const std::vector<std::string>& passedOn, AuthorizedRun& run,
                 const AdministratorRights& rights) {
    run = rights({installer.string(), "bless", label, bundledHelper.string()}, passedOn);
    // Granted rights are not enough; the installer must also exit with 0.
    return run.authorizationStatus == 0 && run.exitStatus == 0;
}
