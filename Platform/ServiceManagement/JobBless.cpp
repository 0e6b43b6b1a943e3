#include "JobBless.h"

bool blessHelper(const std::string& label, const std::filesystem::path& installer,
                 const std::filesystem::path& bundledHelper, AuthorizedRun& run) {
    run = runWithAdministratorRights({installer.string(), "bless", label, bundledHelper.string()});
    return run.authorizationStatus == 0 && run.exitStatus == 0;
}
