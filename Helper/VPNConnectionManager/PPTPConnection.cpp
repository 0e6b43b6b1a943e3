/*
 * Brings up a PPTP tunnel by running pppd and watching its output, then leaves a worker thread to
 * hold it. connect() writes the option file, builds a session shared with the worker and starts
 * the worker until an attempt succeeds or the attempts run out. Each start goes through
 * runAttempt(), which launches pppd and waits for the link line; holdTunnel() follows only on
 * success. The option file lasts as long as the tunnel: holdTunnel() removes it after Disconnect,
 * connect() when no attempt succeeded.
 */
#include "Helper/VPNConnectionManager/PPTPConnection.h"

#include "Helper/Utils/ClientThread.h"
#include "Helper/Utils/TrustedProgram.h"
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/Log/Log.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Threading/Cancellation.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the attempts, the worker's body and the road share for one Connect.
// The road touches the process only while the worker's thread is not
// running, the body only once it runs, so the two never meet.
struct PPTPSession {
    // Empty until a Pathes request has been made, which makes launchPppd() refuse.
    std::string program;
    std::vector<std::string> arguments;
    std::string programFolder;
    std::chrono::milliseconds attemptLimit{};
    // Null before the first attempt, after a launch that failed and after connect() has dropped a
    // failed attempt's process.
    std::unique_ptr<ChildProcess> process;
    // Set by runAttempt() and read by connect() to end its loop; once true, no further attempt is
    // made.
    bool tunnelUp = false;
};

// Returns a running pppd, or null after logging why there is none; runAttempt() treats null as a
// failed attempt with no output.
std::unique_ptr<ChildProcess> launchPppd(const PPTPSession& session) {
    if (session.program.empty()) {
        Log::notice("No pppd path has been set");
        return nullptr;
    }
    std::string reason;
    const int program = openTrustedProgram(session.program, reason);
    if (program < 0) {
        Log::notice("Refusing to run '%s': %s", session.program.c_str(), reason.c_str());
        return nullptr;
    }
    auto process =
        std::make_unique<ChildProcess>(session.program, session.arguments, session.programFolder);
    // The process gets the descriptor that openTrustedProgram() accepted, along with the path that
    // was checked.
    process->runDescriptor(program);
    process->setOutputHandler(
        [](const std::string& chunk) { Log::notice("Output: %s", chunk.c_str()); });
    std::string error;
    if (!process->launch(error)) {
        Log::notice("Failed to launch pppd: %s", error.c_str());
        return nullptr;
    }
    return process;
}

// One attempt, on the thread serving the Connect: true once pppd reports the
// link while it still runs.
bool runAttempt(PPTPSession& session, const kavrin::Server& server, VPNConnectionManager& manager) {
    // After a cancellation nothing is launched: the output stays empty and the attempt ends as
    // OtherFailed.
    session.process = manager.cancellation().isCancelled() ? nullptr : launchPppd(session);
    std::string output;
    if (session.process) {
        ChildProcess& process = *session.process;
        // Lets a cancellation cut the wait below short; without it the helper's exit could be held
        // up for the whole attempt limit.
        const auto interrupt =
            manager.cancellation().onCancel([&process] { process.interruptWaits(); });
        session.tunnelUp =
            process.waitForOutput(PPTPConnection::kLinkUpLine, session.attemptLimit) ==
            ChildProcess::Outcome::Found;
        output = process.output();
    }
    // The worker is already stored in the manager, so isConnected() turns true with this call.
    if (session.tunnelUp) {
        manager.setConnectedServer(server);
    }
    Log::notice("pppd command output:\n%s", output.c_str());
    // The manager keeps AuthFailed as the answer of a failed Connect, so the client can tell a
    // rejected login from other failures. The text is searched for only when the link did not come
    // up.
    if (session.tunnelUp) {
        manager.setExtStatus(kavrin::Success);
    } else if (output.find(PPTPConnection::kAuthFailedText) != std::string::npos) {
        manager.setExtStatus(kavrin::AuthFailed);
    } else {
        manager.setExtStatus(kavrin::OtherFailed);
    }
    return session.tunnelUp;
}

// The worker's body: holds the tunnel until Disconnect, then ends it.
bool holdTunnel(ClientThread& worker, PPTPSession& session, VPNConnectionManager& manager,
                PPPDConfigUtils& configUtils) {
    Log::notice("PPPD connection openned, waiting");
    worker.waitUntilCancelled();
    Log::notice("Thread cancelled, disconnecting");
    if (session.process) {
        Log::notice("Finishing... Task not null");
        // pppd ends before the connected server is cleared, so Status does not report the
        // connection gone while the tunnel's process is still being stopped.
        session.process->terminate();
    } else {
        Log::notice("Task is null. That's very weird");
    }
    manager.clearConnectedServer();
    configUtils.removeConfig();
    return true;
}

} // namespace

PPTPConnection::PPTPConnection(PPPDConfigUtils& configUtils, std::string program, Pause pause,
                               std::chrono::milliseconds attemptLimit)
    : configUtils_(configUtils), program_(std::move(program)), pause_(std::move(pause)),
      attemptLimit_(attemptLimit) {}

void PPTPConnection::sleepFor(std::chrono::milliseconds duration, Cancellation& cancellation) {
    cancellation.sleepFor(duration);
}

bool PPTPConnection::connect(const kavrin::Server& server, VPNConnectionManager& manager) {
    const auto configPath = configUtils_.writeConfig(server);
    if (!configPath) {
        manager.setExtStatus(kavrin::OtherFailed);
        return false;
    }
    // Shared ownership, because the worker outlives this call when the tunnel is up. The server is
    // copied into the attempt for the same reason, while the manager and the config utils are
    // captured by reference and must outlive the worker.
    auto session = std::make_shared<PPTPSession>();
    // Without a Pathes request every attempt fails, as one whose program
    // cannot be started.
    session->program = manager.pppdPath() ? program_ : std::string();
    session->programFolder = std::filesystem::path(session->program).parent_path().string();
    // Runs "pppd file <path>", so the command line shows only where the options are, not the
    // options themselves.
    session->arguments = {"file", *configPath};
    session->attemptLimit = attemptLimit_;
    Log::notice("PPPD folder: %s", session->programFolder.c_str());

    PPPDConfigUtils& configUtils = configUtils_;
    auto worker = std::make_shared<ClientThread>(
        [session, &manager, &configUtils](ClientThread& thread) {
            return holdTunnel(thread, *session, manager, configUtils);
        },
        [session, server, &manager] { return runAttempt(*session, server, manager); });
    // Has to come before start(): a successful attempt records the connected server, and
    // disconnect() needs the worker beside it to end the tunnel.
    manager.setClientThread(worker);

    // The pause follows the fifth failure too, so with the default limits a server that never
    // answers costs up to 5 x (60 + 10) = 350 seconds, plus the time to stop each pppd.
    for (int attempt = 1; attempt <= kMaxAttempts && !session->tunnelUp; ++attempt) {
        worker->start();
        if (session->tunnelUp) {
            break;
        }
        Log::notice("Connection failed. Stop task and try again");
        // The failed pppd may still be running, for instance when the link line did not come in
        // time, so it is stopped before the next attempt launches another.
        if (session->process) {
            session->process->terminate();
        }
        Log::notice("Task stopped");
        session->process.reset();
        // Checked before the pause, so that a helper told to end neither waits nor goes round
        // again.
        if (manager.cancellation().isCancelled()) {
            Log::notice("The helper is ending: no more attempts");
            break;
        }
        pause_(kPauseAfterFailure, manager.cancellation());
    }
    // With the tunnel up the file is left for holdTunnel() to remove.
    if (!session->tunnelUp) {
        configUtils_.removeConfig();
    }
    // A tunnel whose worker could not start has been torn down by now.
    return worker->isStarted();
}
