#include "Platform/Security/CodeSigning/PeerCodeCheck.h"

#include "Platform/Security/CodeSigning/CodeSignature.h"
#include "Platform/Security/CodeSigning/PeerExecutable.h"

bool peerSatisfiesRequirement(int socket, const CodeRequirement& requirement,
                              const std::string& trustAnchorPem, std::string& reason) {
    PeerExecutable peer;
    if (!PeerExecutable::read(socket, peer, reason)) {
        return false;
    }
    CodeSignature signature;
    std::string error;
    if (!CodeSignature::verify(peer.signature(), peer.bytes(), trustAnchorPem, signature, error)) {
        reason = peer.path() + ": " + error;
        return false;
    }
    if (signature.identifier() != requirement.identifier() ||
        signature.leafCommonName() != requirement.leafCommonName()) {
        reason = peer.path() + ": signed as \"" + signature.identifier() + "\" by \"" +
                 signature.leafCommonName() + "\"";
        return false;
    }
    return true;
}
