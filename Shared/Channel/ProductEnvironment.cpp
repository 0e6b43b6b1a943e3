/*
 * Reads the product's environment variables afresh on each call and lists the names that child
 * programs may keep.
 */
#include "Shared/Channel/ProductEnvironment.h"

#include <cstdlib>
#include <cstring>

std::filesystem::path installRoot() {
    const char* root = std::getenv(kInstallRootVariable);
    // An empty value counts as unset, since paths joined to it would become relative.
    return root != nullptr && *root != '\0' ? root : "/";
}

bool logMirrorRequested() {
    const char* value = std::getenv(kLogMirrorVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::vector<std::string> installerPassedOnVariables() {
    return {kInstallRootVariable, kSocketDirectoryVariable, kLogMirrorVariable};
}

std::vector<std::string> helperPassedOnVariables() {
    return {kSocketDirectoryVariable, kLogMirrorVariable};
}
