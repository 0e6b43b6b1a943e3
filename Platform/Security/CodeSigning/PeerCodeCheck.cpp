/*
 * Decides whether a peer process runs code that meets a requirement. The peer's executable is
 * opened and the outcome of its signature check is looked up by the identities of the executable
 * and signature files; only a miss leads to reading and verifying them. The signed names are then
 * compared with the requirement, and last the peer must still be alive.
 */
#include "Platform/Security/CodeSigning/PeerCodeCheck.h"

#include "Platform/Security/CodeSigning/CodeSignature.h"
#include "Platform/Security/CodeSigning/PeerExecutable.h"
#include "Platform/Security/CodeSigning/VerifiedCodeCache.h"

namespace {

// The outcome for the peer's files; nothing when they could not be read.
std::optional<VerifiedCodeCache::Outcome>
verify(const PeerExecutable& peer, const std::string& trustAnchorPem, std::string& error) {
    VerifiedCodeCache::Outcome outcome;
    std::string digest;
    std::string signatureBytes;
    CodeSignature signature;
    // A failed read says nothing about the signature, so it yields no outcome and is not stored;
    // the next call tries again. A signature that fails to verify is an outcome and is stored with
    // its error.
    if (!peer.readSignature(signatureBytes, error) || !peer.executableDigest(digest, error)) {
        return std::nullopt;
    }
    if (!CodeSignature::verifyDigest(signatureBytes, digest, trustAnchorPem, signature,
                                     outcome.error)) {
        outcome.error = peer.path() + ": " + outcome.error;
        return outcome;
    }
    outcome.valid = true;
    outcome.identifier = signature.identifier();
    outcome.leafCommonName = signature.leafCommonName();
    return outcome;
}

} // namespace

bool peerSatisfiesRequirement(const PeerProcess& process, const CodeRequirement& requirement,
                              const std::string& trustAnchorPem, std::string& reason) {
    PeerExecutable peer;
    if (!PeerExecutable::open(process, peer, reason)) {
        return false;
    }
    const VerifiedCodeCache::Key key{peer.executableIdentity(), peer.signatureIdentity()};
    auto outcome = VerifiedCodeCache::shared().find(key);
    if (!outcome) {
        outcome = verify(peer, trustAnchorPem, reason);
        if (!outcome) {
            return false;
        }
        VerifiedCodeCache::shared().store(key, *outcome);
    }
    if (!outcome->valid) {
        reason = outcome->error;
        return false;
    }
    // Compared on each call, after a cache hit too: the stored outcome holds the signed names and
    // not a verdict on one requirement.
    if (outcome->identifier != requirement.identifier() ||
        outcome->leafCommonName != requirement.leafCommonName()) {
        reason = peer.path() + ": signed as \"" + outcome->identifier + "\" by \"" +
                 outcome->leafCommonName + "\"";
        return false;
    }
    // Asked last, so that a peer that ended at any point during the steps above is refused, even
    // if its files passed.
    if (!peer.stillAlive()) {
        reason = "peer process ended during the check";
        return false;
    }
    return true;
}
