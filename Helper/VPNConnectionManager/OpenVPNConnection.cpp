/*
 * Runs openvpn as a child process for one connection and decides from its output whether the
 * tunnel came up. connect() writes the configs, prepares the process and hands two lambdas to a
 * ClientThread: bringUp checks, launches and waits for the tunnel, and tearDown waits for
 * cancellation and ends the process. Both share the one ChildProcess, so what the first starts is
 * what the second terminates. The outcome goes to the manager as an extended status and, on
 * success, as the connected server. The config files are removed on failure and at teardown.
 */
#include "Helper/VPNConnectionManager/OpenVPNConnection.h"

#include "Helper/Utils/ClientThread.h"
#include "Helper/Utils/PinnedScript.h"
#include "Helper/Utils/TrustedProgram.h"
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "OpenVPNScriptDigests.h"
#include "Platform/Log/Log.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Threading/Cancellation.h"

#include <memory>

namespace {

constexpr char kUpScript[] = "client.up.sh";
constexpr char kDownScript[] = "client.down.sh";
constexpr char kScriptOptions[] = "-d -f -m -w -ptADGNWradsgnw";
constexpr char kTunnelUp[] = "Initialization Sequence Completed";

// "/opt/bin/openvpn" gives "/opt/bin"; a name without a slash, or an empty path, gives an empty
// string.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// openvpn splits a script command into words itself; inside double quotes a
// backslash escapes the next character, so any folder name survives.
std::string quotedForOpenVPN(const std::string& path) {
    // A folder named a"b comes out as "a\"b", with the outer quotes included.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// The options stay outside the quotes so that openvpn splits them into separate words. The whole
// command is still a single element of the argument list.
std::string scriptCommand(const std::string& folder, const char* script) {
    return quotedForOpenVPN(folder + "/" + script) + " " + kScriptOptions;
}

// openvpn runs the up and down scripts as root too, and they run the DNS
// script beside them: each must be the one the helper was built with. The
// program is run by the descriptor checked here; -1 when anything is refused.
int openRunnable(const std::string& program, const std::string& scriptFolder, std::string& reason) {
    // connect() passes an empty program when the manager has no openvpn path.
    if (program.empty()) {
        reason = "no openvpn path has been set";
        return -1;
    }
    // The scripts are checked before the program is opened, so a refused script leaves no
    // descriptor behind.
    for (const auto& script : kOpenVPNScriptDigests) {
        if (!isPinnedScript(scriptFolder + "/" + script.name, script.sha256, reason)) {
            return -1;
        }
    }
    return openTrustedProgram(program, reason);
}

// Searches the whole output for either marker. Output with neither, as after a plain timeout,
// counts as OtherFailed.
kavrin::ExtStatus failureStatus(const std::string& output) {
    const bool refused = output.find("AUTH_FAILED") != std::string::npos ||
                         output.find("auth-failure") != std::string::npos;
    return refused ? kavrin::AuthFailed : kavrin::OtherFailed;
}

} // namespace

OpenVPNConnection::OpenVPNConnection(OpenVPNConfigUtils& configUtils, Programs programs,
                                     std::chrono::milliseconds startLimit)
    : configUtils_(configUtils), programs_(std::move(programs)), startLimit_(startLimit) {}

bool OpenVPNConnection::connect(const kavrin::Server& server, VPNConnectionManager& manager) {
    const auto configPath = configUtils_.writeServerConfigs(server);
    if (!configPath) {
        // "cfg" (it holds the static key) may be written when "up" was not.
        configUtils_.removeConfigs();
        manager.setExtStatus(kavrin::OtherFailed);
        return false;
    }
    // An empty program does not end connect() here. openRunnable() refuses it inside bringUp, so
    // this case gets the same logging, status and cleanup as other failed starts.
    const std::string program = manager.ovpnPath() ? programs_.openvpn : std::string();
    const std::string folder = folderOf(program);
    const std::string& scripts = programs_.scriptFolder;
    Log::notice("OpenVPN folder: %s", folder.c_str());
    auto process = std::make_shared<ChildProcess>(
        program,
        std::vector<std::string>{
            "--config", *configPath, "--cd", configUtils_.appSupportDir().value_or(""), "--up",
            scriptCommand(scripts, kUpScript), "--down", scriptCommand(scripts, kDownScript)},
        folder);
    process->setOutputHandler(
        [](const std::string& chunk) { Log::notice("Output: %s", chunk.c_str()); });

    // Holds `this` and the manager without owning them, so both must outlive the worker.
    auto tearDown = [this, process, &manager](ClientThread& thread) {
        Log::notice("VPN connection openned, waiting");
        thread.waitUntilCancelled();
        Log::notice("Thread cancelled, disconnecting");
        process->terminate();
        manager.clearConnectedServer();
        configUtils_.removeConfigs();
        return true;
    };
    // The server is captured by value, because the lambda is kept by the worker and connect() has
    // only a reference to it.
    auto bringUp = [this, process, program, server, &manager] {
        std::string reason;
        const int runnable = openRunnable(program, programs_.scriptFolder, reason);
        if (runnable >= 0) {
            // Given before launch(), so that what runs is the file that was checked, even if the
            // path names another one by then.
            process->runDescriptor(runnable);
        }
        // Supplies a reason for the log line below, since the checks themselves passed in this
        // case.
        if (runnable >= 0 && manager.cancellation().isCancelled()) {
            reason = "the helper is ending";
        }
        const bool launched =
            runnable >= 0 && !manager.cancellation().isCancelled() && process->launch(reason);
        if (!launched) {
            Log::notice("Failed to start openvpn: %s", reason.c_str());
        }
        const auto interrupt =
            manager.cancellation().onCancel([&process = *process] { process.interruptWaits(); });
        // The wait is skipped when nothing was launched. Any outcome but Found, such as reaching
        // the start limit, counts as a failed start.
        const bool up = launched && process->waitForOutput(kTunnelUp, startLimit_) ==
                                        ChildProcess::Outcome::Found;
        if (up) {
            manager.setConnectedServer(server);
        }
        const std::string output = process->output();
        Log::notice("openvpn command output:\n%s", output.c_str());
        manager.setExtStatus(up ? kavrin::Success : failureStatus(output));
        // Undoes the attempt as tearDown would, except for the connected server, which is set only
        // when the tunnel is up.
        if (!up) {
            process->terminate();
            configUtils_.removeConfigs();
        }
        return up;
    };

    // The body that runs until Disconnect comes first, the step before the start second.
    auto worker = std::make_shared<ClientThread>(tearDown, bringUp);
    // The manager gets the worker before start(), so it already knows the worker when bringing the
    // tunnel up begins.
    manager.setClientThread(worker);
    worker->start();
    return worker->isStarted();
}
