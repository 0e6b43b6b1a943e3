/*
 * Brings the helper from whatever state it is in to one that has been given the program paths.
 * run() picks the branch: an installed job is connected and asked for its version, a missing one
 * is installed first, and both branches meet in setPathesWithCompletion. The steps are chained by
 * callbacks on the shared connection, and each either goes on or ends the chain with a failure
 * value. An outdated helper, or an unpackaged one that never greets, takes a detour through
 * replaceHelper and then rejoins the chain.
 */
#include "App/Source/HelperChain.h"

#include "App/Source/XPCConnection/RequestOfType.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "ChannelSettings.h"
#include "Platform/Log/Log.h"
#include "Platform/Security/Authorization/Authorization.h"
#include "Platform/ServiceManagement/HelperJob.h"
#include "Shared/Channel/ProductEnvironment.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

// Whether both files can be read and hold the same bytes.
bool sameContents(const std::filesystem::path& first, const std::filesystem::path& second) {
    std::error_code error;
    const auto size = std::filesystem::file_size(first, error);
    // file_size clears the error code when it succeeds, so the last test speaks for the second
    // file. Different sizes settle the matter without reading.
    if (error || size != std::filesystem::file_size(second, error) || error) {
        return false;
    }
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    std::array<char, 64 * 1024> chunkA{};
    std::array<char, 64 * 1024> chunkB{};
    // A short read sets eof and ends the loop: 100,000 equal bytes take a chunk of 65,536 and one
    // of 34,464, while exactly 65,536 bytes need a second read that gets 0.
    while (a && b) {
        a.read(chunkA.data(), chunkA.size());
        b.read(chunkB.data(), chunkB.size());
        if (a.gcount() != b.gcount() ||
            !std::equal(chunkA.begin(), chunkA.begin() + a.gcount(), chunkB.begin())) {
            return false;
        }
    }
    // A file that cannot be opened skips the loop without reaching its end, and a read error stops
    // before it, so neither counts as equal.
    return a.eof() && b.eof();
}

bool isOutdated(int major, int minor) {
    return major < kHelperVersionMajor ||
           (major == kHelperVersionMajor && minor < kHelperVersionMinor);
}

// Trailing line ends are cut because the text ends up inside a single log line; an installer that
// printed nothing is described by its exit status instead.
std::string installerError(const AuthorizedRun& run) {
    std::string error = run.errorOutput;
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) {
        error.pop_back();
    }
    if (error.empty()) {
        error = "the installer ended with status " + std::to_string(run.exitStatus);
    }
    return error;
}

// pkexec's own words say which piece is missing (no agent to ask the password,
// no system bus or polkitd); a dismissed prompt needs no explanation.
std::string describeAuthorizationProblem(const AuthorizedRun& run) {
    if (run.authorizationStatus == kAuthorizationDismissed) {
        return "The administrator's password was not given.";
    }
    std::string said = run.errorOutput;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
        said.pop_back();
    }
    // Left without a full stop, because pkexec's words, if there are any, and the closing advice
    // are appended to it.
    std::string problem = "No administrator could be asked for the password";
    if (!said.empty()) {
        problem += " (pkexec: \"" + said + "\")";
    }
    return problem + ". Installing the helper needs the system bus, polkitd and a polkit "
                     "authentication agent in your desktop session (or pkttyagent in a "
                     "terminal).";
}

} // namespace

namespace {
// Not owned: whoever sets the chain keeps it alive and sets null before destroying it.
HelperChain* sharedChain_ = nullptr;
} // namespace

// The bundle is held by reference and must outlive the chain, which reads the program paths from
// it at each run.
HelperChain::HelperChain(const Bundle& bundle, HelperInstallation installation)
    : bundle_(bundle), installation_(std::move(installation)) {}

HelperChain* HelperChain::sharedChain() {
    return sharedChain_;
}

void HelperChain::setSharedChain(HelperChain* chain) {
    sharedChain_ = chain;
}

// The request callbacks capture this, so the chain must stay alive until one of the two callbacks
// has run.
void HelperChain::run(std::function<void()> pathesSet, Failed failed) {
    XPCConnection& connection = XPCConnection::sharedConnection();
    if (isServiceInstalled(kXPCServiceIdentifier)) {
        if (!connection.connect()) {
            Log::line("Cannot connect to XPC service");
            failed(HelperChainFailure::HelperUnreachable);
            return;
        }
        // `failed` is copied, not moved, because the version check and the path step after it both
        // need it.
        checkVersionWithCompletion([this, pathesSet = std::move(pathesSet),
                                    failed] { setPathesWithCompletion(pathesSet, failed); },
                                   failed);
        return;
    }
    Log::line("Service not found, installing it");
    if (!installAndConnect(connection)) {
        Log::line("Installation failed");
        failed(HelperChainFailure::HelperNotInstalled);
        return;
    }
    // No version check on this branch: the helper was installed from the package a moment ago.
    setPathesWithCompletion(std::move(pathesSet), std::move(failed));
}

bool HelperChain::isServiceInstalled(const std::string& label) const {
    return copyJobDictionary(label, installation_.jobPaths).has_value();
}

bool HelperChain::installAndConnect(XPCConnection& connection) {
    // Dropped first, so that the connect below opens a new connection to the helper just installed
    // and does not keep one to its predecessor.
    connection.disconnect();
    std::string error;
    if (!blessHelperWithLabel(kXPCServiceIdentifier, error)) {
        Log::notice("Failed to bless helper: %s", error.c_str());
        return false;
    }
    if (!connection.connect()) {
        Log::line("Failed to connect after installing helper");
        return false;
    }
    return true;
}

// Fills `error` only when the installer itself ran and failed. When administrator rights were not
// had, `error` stays as it was and the reason goes to authorizationProblem_.
bool HelperChain::blessHelperWithLabel(const std::string& label, std::string& error) {
    // Cleared at the start of each attempt, or the reason for an earlier refusal would be shown
    // for a later, different failure.
    authorizationProblem_.clear();
    AuthorizedRun run;
    if (blessHelper(label, installation_.installer, installation_.bundledHelper,
                    installerPassedOnVariables(), run, installation_.administratorRights)) {
        return true;
    }
    // A status other than 0 means the rights were not obtained; 0 here leaves the installer's own
    // output and exit status to explain the failure.
    if (run.authorizationStatus != 0) {
        Log::notice("Failed to create AuthorizationRef. Error code: %d", run.authorizationStatus);
        authorizationProblem_ = describeAuthorizationProblem(run);
        return false;
    }
    error = installerError(run);
    return false;
}

void HelperChain::checkVersionWithCompletion(std::function<void()> completion, Failed failed) {
    XPCConnection::sharedConnection().sendRequest(
        requestOfType(kavrin::VERSION),
        [this, completion, failed](const kavrin::XPCResponse& response) {
            // An answer of another type says nothing about the version, so it ends the chain and
            // does not trigger a reinstallation.
            if (response.type() != kavrin::VERSION) {
                failed(HelperChainFailure::HelperUnreachable);
                return;
            }
            const int major = static_cast<int>(response.version().majorversion());
            const int minor = static_cast<int>(response.version().minorversion());
            Log::notice("Latest helper version: %d.%d", kHelperVersionMajor, kHelperVersionMinor);
            Log::notice("Current helper version: %d.%d", major, minor);
            if (isOutdated(major, minor)) {
                replaceHelper(completion, failed);
            } else {
                completion();
            }
        },
        [this, completion, failed] {
            // A helper built before clients were greeted admits the connection
            // and waits for a request that is held back until the greeting:
            // it reports the same version, so only its silence tells. The
            // packaged helper ends a client it refuses the same way; that is
            // no reason to replace it.
            if (!XPCConnection::sharedConnection().connectedWithoutGreeting() ||
                installedHelperIsPackaged()) {
                failed(HelperChainFailure::HelperUnreachable);
                return;
            }
            Log::line("The helper did not greet: it predates this application");
            replaceHelper(completion, failed);
        });
}

bool HelperChain::installedHelperIsPackaged() const {
    return sameContents(installation_.jobPaths.installedHelper(kXPCServiceIdentifier),
                        installation_.bundledHelper);
}

// The version is not asked again after the installation, so a run replaces the helper at most once
// and cannot loop.
void HelperChain::replaceHelper(const std::function<void()>& completion, const Failed& failed) {
    Log::line("Upgrading helper");
    if (installAndConnect(XPCConnection::sharedConnection())) {
        completion();
    } else {
        Log::line("Upgrading failed");
        failed(HelperChainFailure::HelperNotInstalled);
    }
}

// Last step of both branches: `completion` runs only on an OK status. An answer of the wrong type,
// or none, counts as unreachable, while any other status counts as a refusal.
void HelperChain::setPathesWithCompletion(std::function<void()> completion, Failed failed) {
    kavrin::XPCRequest request = requestOfType(kavrin::PATHES);
    kavrin::PathesRequest* pathes = request.mutable_pathes();
    // A missing program leaves its field unset: the request goes out
    // incomplete, the helper answers nothing and the failure says so.
    if (const auto ovpn = bundle_.pathForResource("ovpn/openvpn")) {
        pathes->set_ovpnpath(*ovpn);
    }
    if (const auto pppd = bundle_.pathForResource("pptp/pppd")) {
        pathes->set_pppdpath(*pppd);
    }
    XPCConnection::sharedConnection().sendRequest(
        request,
        [completion = std::move(completion), failed](const kavrin::XPCResponse& response) {
            if (response.type() != kavrin::PATHES) {
                failed(HelperChainFailure::HelperUnreachable);
            } else if (response.pathes().status() == kavrin::OK) {
                completion();
            } else {
                Log::line("Failed to set OpenVPN path");
                failed(HelperChainFailure::PathesRefused);
            }
        },
        [failed] { failed(HelperChainFailure::HelperUnreachable); });
}
