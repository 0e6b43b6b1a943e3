#include "Platform/ServiceManagement/JobBless.h"

bool blessHelper(const std::string& label, const std::filesystem::path& installer,
                 const std::filesystem::path& bundledHelper, AuthorizedRun& run,
                 const AdministratorRights& rights) {
    run = rights({installer.string(), "bless", label, bundledHelper.string()});
    return run.authorizationStatus == 0 && run.exitStatus == 0;
}
