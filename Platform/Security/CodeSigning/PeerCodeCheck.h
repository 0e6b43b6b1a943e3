#pragma once

#include "Platform/Security/CodeSigning/CodeRequirement.h"
#include "Platform/Security/PeerProcess/PeerProcess.h"

#include <string>

// Whether the program a socket's peer process runs carries a valid signature
// from a certificate that chains to `trustAnchorPem` and satisfies
// `requirement` (signed identifier and leaf certificate CN). Peers whose
// credentials, program or signature cannot be read fail; `reason` says why.
bool peerSatisfiesRequirement(const PeerProcess& process, const CodeRequirement& requirement,
                              const std::string& trustAnchorPem, std::string& reason);
