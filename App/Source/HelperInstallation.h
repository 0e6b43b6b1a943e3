#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/ServiceManagement/HelperJobPaths.h"
#include "Platform/ServiceManagement/JobBless.h"

#include <filesystem>

// Where the helper chain looks for the installed helper job, which helper it
// installs with which installer, and how the installer gets administrator rights.
struct HelperInstallation {
    HelperJobPaths jobPaths;
    std::filesystem::path installer;
    std::filesystem::path bundledHelper;
    AdministratorRights administratorRights = runWithAdministratorRights;

    // The helper and installer that `bundle` carries, installed into the
    // system, or below $KAVRIN_INSTALL_ROOT where a development run sets it
    // (the installer, run as root directly, reads the same variable).
    static HelperInstallation forBundle(const Bundle& bundle);
};
