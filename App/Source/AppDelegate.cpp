#include "App/Source/AppDelegate.h"

#include "App/Source/ViewControllers/ConnectViewController.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "ChannelSettings.h"
#include "Platform/Log/Log.h"
#include "Platform/ServiceManagement/HelperJob.h"

#include <QTimer>

namespace {

kavrin::XPCRequest requestOfType(kavrin::Type type) {
    kavrin::XPCRequest request;
    request.set_type(type);
    return request;
}

bool isOutdated(int major, int minor) {
    return major < kHelperVersionMajor ||
           (major == kHelperVersionMajor && minor < kHelperVersionMinor);
}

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

} // namespace

AppDelegate::AppDelegate(const Bundle& bundle, HelperInstallation installation, QObject* parent)
    : QObject(parent), bundle_(bundle), installation_(std::move(installation)) {}

void AppDelegate::applicationDidFinishLaunching() {
    styleMainWindow();
    XPCConnection& connection = XPCConnection::sharedConnection();
    if (isServiceInstalled(kXPCServiceIdentifier)) {
        if (!connection.connect()) {
            Log::line("Cannot connect to XPC service");
            chainFailed(HelperChainFailure::HelperUnreachable);
            return;
        }
        checkVersionWithCompletion(
            [this] { setPathesWithCompletion([this] { runStatusAfterPathes(); }); });
        return;
    }
    Log::line("Service not found, installing it");
    if (!installAndConnect(connection)) {
        Log::line("Installation failed");
        chainFailed(HelperChainFailure::HelperNotInstalled);
        return;
    }
    setPathesWithCompletion([this] { runStatusAfterPathes(); });
}

// The desktop draws the title bar; the window keeps an empty title and paints
// no background of its own behind the view.
void AppDelegate::styleMainWindow() {
    if (mainWindow.isNull()) {
        return;
    }
    mainWindow->setAttribute(Qt::WA_TranslucentBackground);
    mainWindow->setAutoFillBackground(false);
    mainWindow->setWindowTitle(QString());
}

bool AppDelegate::isServiceInstalled(const std::string& label) const {
    return copyJobDictionary(label, installation_.jobPaths).has_value();
}

bool AppDelegate::installAndConnect(XPCConnection& connection) {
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

bool AppDelegate::blessHelperWithLabel(const std::string& label, std::string& error) {
    AuthorizedRun run;
    if (blessHelper(label, installation_.installer, installation_.bundledHelper, run,
                    installation_.administratorRights)) {
        return true;
    }
    if (run.authorizationStatus != 0) {
        Log::notice("Failed to create AuthorizationRef. Error code: %d", run.authorizationStatus);
        return false;
    }
    error = installerError(run);
    return false;
}

void AppDelegate::checkVersionWithCompletion(std::function<void()> completion) {
    XPCConnection::sharedConnection().sendRequest(
        requestOfType(kavrin::VERSION),
        [this, completion = std::move(completion)](const kavrin::XPCResponse& response) {
            if (response.type() != kavrin::VERSION) {
                chainFailed(HelperChainFailure::HelperUnreachable);
                return;
            }
            const int major = static_cast<int>(response.version().majorversion());
            const int minor = static_cast<int>(response.version().minorversion());
            Log::notice("Latest helper version: %d.%d", kHelperVersionMajor, kHelperVersionMinor);
            Log::notice("Current helper version: %d.%d", major, minor);
            if (!isOutdated(major, minor)) {
                completion();
                return;
            }
            Log::line("Upgrading helper");
            if (installAndConnect(XPCConnection::sharedConnection())) {
                completion();
            } else {
                Log::line("Upgrading failed");
                chainFailed(HelperChainFailure::HelperNotInstalled);
            }
        },
        [this] { chainFailed(HelperChainFailure::HelperUnreachable); });
}

void AppDelegate::setPathesWithCompletion(std::function<void()> completion) {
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
        [this, completion = std::move(completion)](const kavrin::XPCResponse& response) {
            if (response.type() != kavrin::PATHES) {
                chainFailed(HelperChainFailure::HelperUnreachable);
            } else if (response.pathes().status() == kavrin::OK) {
                completion();
            } else {
                Log::line("Failed to set OpenVPN path");
                chainFailed(HelperChainFailure::PathesRefused);
            }
        },
        [this] { chainFailed(HelperChainFailure::HelperUnreachable); });
}

// Queued, so the status request goes out in a later turn than the paths reply.
void AppDelegate::runStatusAfterPathes() {
    QPointer<MainWindowController> controller = windowController;
    QTimer::singleShot(0, this, [controller] {
        if (controller) {
            controller->updateStatus();
        }
    });
}

// The connect view would otherwise wait for good with its indicator running.
void AppDelegate::chainFailed(HelperChainFailure failure) {
    if (windowController && windowController->viewController()) {
        windowController->viewController()->connectingProgress->stopAnimation();
    }
    alertForHelperChainFailure(failure).runModal();
}
