#pragma once

#include "Platform/Security/Authorization/Authorization.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// How a command gets administrator rights, keeping the variables of this
// process's environment named in `passedOn`; runWithAdministratorRights on a
// real system, a refusing elevator in tests.
using AdministratorRights = std::function<AuthorizedRun(const std::vector<std::string>& command,
                                                        const std::vector<std::string>& passedOn)>;

// Installs the helper that the application carries as the system's job for
// `label`, by running the bundled installer with administrator rights; the
// installer keeps the variables named in `passedOn`. `run` tells whether the
// rights were granted and what the installer said.
bool blessHelper(const std::string& label, const std::filesystem::path& installer,
                 const std::filesystem::path& bundledHelper,
                 const std::vector<std::string>& passedOn, AuthorizedRun& run,
                 const AdministratorRights& rights = runWithAdministratorRights);
