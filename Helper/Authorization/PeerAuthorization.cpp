/*
 * Decides by uid whether a peer process is served. Root passes without polkit being asked, then
 * polkit's answer counts, and the installer's record is read only when polkit is unreachable. A
 * refusal by polkit is therefore final, whoever installed the helper.
 */
#include "Helper/Authorization/PeerAuthorization.h"

#include "Helper/Authorization/InstallingUser.h"
#include "Platform/Log/Log.h"

// polkit_ is declared before actionId_ and so is initialized first, from a copy; in the other
// order it would get a string already moved from.
PeerAuthorization::PeerAuthorization(std::string actionId, std::filesystem::path installingUserFile)
    : polkit_(actionId), actionId_(std::move(actionId)),
      installingUserFile_(std::move(installingUserFile)) {}

bool PeerAuthorization::authorize(const PeerProcess& peer, std::string& reason) {
    PolkitSubject subject;
    if (!PolkitSubject::ofPeer(peer, subject, reason)) {
        return false;
    }
    if (subject.uid == 0) {
        return true;
    }
    const std::string who = "uid " + std::to_string(subject.uid);
    std::string error;
    switch (polkit_.check(subject, error)) {
    case PolkitAuthority::Answer::Authorized:
        return true;
    case PolkitAuthority::Answer::NotAuthorized:
        reason = who + " is not authorized for " + actionId_;
        return false;
    case PolkitAuthority::Answer::Unreachable:
        break;
    }
    std::string recordError;
    const auto installer = readInstallingUser(installingUserFile_, recordError);
    if (installer && *installer == subject.uid) {
        Log::notice("polkit cannot be asked (%s): %s is served as the user who installed the "
                    "helper",
                    error.c_str(), who.c_str());
        return true;
    }
    reason = who + " did not install the helper, and polkit cannot be asked (" + error + ")";
    // A missing or rejected record adds its own cause, which tells it apart from a valid record
    // that names another uid.
    if (!installer) {
        reason += "; " + recordError;
    }
    return false;
}
