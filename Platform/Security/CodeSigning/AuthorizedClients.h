#pragma once

#include "Platform/Security/CodeSigning/CodeRequirement.h"

#include <optional>
#include <string>
#include <string_view>

// The requirement named by the single entry of "SMAuthorizedClients" in an
// information property list (XML text).
std::optional<CodeRequirement> authorizedClientRequirement(std::string_view infoPlist,
                                                           std::string& error);
