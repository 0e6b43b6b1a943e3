#pragma once

#include "Platform/Security/Authorization/Authorization.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// How a command gets administrator rights; runWithAdministratorRights on a
// real system, a refusing elevator in tests.
using AdministratorRights = std::function<AuthorizedRun(const std::vector<std::string>& command)>;

// Installs the helper that the application carries as the system's job for
// `label`, by running the bundled installer with administrator rights.
// `run` tells whether the rights were granted and what the installer said.
bool blessHelper(const std::string& label, const std::filesystem::path& installer,
                 const std::filesystem::path& bundledHelper, AuthorizedRun& run,
                 const AdministratorRights& rights = runWithAdministratorRights);
