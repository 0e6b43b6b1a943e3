#pragma once

#include "Platform/Security/CodeSigning/CodeRequirement.h"

#include <string>

// Whether the program at the other end of `socket` carries a valid signature
// from a certificate that chains to `trustAnchorPem` and satisfies
// `requirement` (signed identifier and leaf certificate CN). Peers whose
// credentials, program or signature cannot be read fail; `reason` says why.
bool peerSatisfiesRequirement(int socket, const CodeRequirement& requirement,
                              const std::string& trustAnchorPem, std::string& reason);
