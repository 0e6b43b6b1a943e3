/*
 * Starts one network connection, waits for the system to report how that ended, and later stops it
 * on request. create() ties the connection to a callback that writes into the session's WaitRecord
 * and stops the run loop on a final state. beforeStartBlock() and block() each schedule the
 * connection on their thread's loop, ask for a start or stop, and sit in waitForStatus() until
 * that callback fires. Each such wait unschedules the connection, so another wait needs it
 * scheduled anew. interrupt() comes from another thread and meets the start through startPhase_
 * and interrupted_, both under the mutex.
 */
#include "Helper/VPNConnectionManager/L2TPSession.h"

#include "Helper/VPNConnectionManager/VPNConnectionManager.h"
#include "Platform/SystemConfiguration/SCError.h"
#include "Platform/SystemConfiguration/SCSchema.h"

#include "Platform/Log/Log.h"

namespace {

// Final states set the result and stop the loop, which ends waitForStatus(). Connecting and
// disconnecting leave the loop running, so the wait goes on within the same bound.
void network_connection_callback(SCNetworkConnection& connection, SCNetworkConnectionStatus status,
                                 void* info) {
    auto* record = static_cast<L2TPSession::WaitRecord*>(info);
    // Copied on each report, before the loop can stop, so failureStatus() reads the copy belonging
    // to the last report. A null copy replaces an earlier good one, and failureStatus() then
    // answers OtherFailed.
    record->extendedStatus = connection.copyExtendedStatus();
    if (record->extendedStatus.is_null()) {
        Log::notice("Failed to copy extended status: %d", SCError());
    }
    switch (status) {
    case kSCNetworkConnectionInvalid:
        Log::line("Connection invalid");
        record->result = 1;
        RunLoop::current()->stop();
        break;
    case kSCNetworkConnectionDisconnected:
        Log::line("Disconnected");
        record->result = 1;
        RunLoop::current()->stop();
        break;
    case kSCNetworkConnectionConnected:
        Log::line("Connected");
        record->result = 0;
        RunLoop::current()->stop();
        break;
    case kSCNetworkConnectionConnecting:
        Log::line("Connecting");
        break;
    case kSCNetworkConnectionDisconnecting:
        Log::line("Disconnecting");
        break;
    }
}

// The caller words the disconnected case, since that state is the expected one before a start but
// not before a stop. A value outside the listed states falls through to the last line.
void logStatus(SCNetworkConnectionStatus status, const char* disconnectedText) {
    switch (status) {
    case kSCNetworkConnectionInvalid:
        Log::line("Status invalid. It's NOT OK");
        return;
    case kSCNetworkConnectionDisconnected:
        Log::line(disconnectedText);
        return;
    case kSCNetworkConnectionConnecting:
        Log::line("Status connecting");
        return;
    case kSCNetworkConnectionConnected:
        Log::line("Status already connected");
        return;
    case kSCNetworkConnectionDisconnecting:
        Log::line("Status disconnecting");
        return;
    }
    Log::line("Status unexpected");
}

} // namespace

L2TPSession::L2TPSession(std::chrono::milliseconds startBound, std::chrono::milliseconds stopBound)
    : startBound_(startBound), stopBound_(stopBound), record_(std::make_unique<WaitRecord>()) {}

std::shared_ptr<L2TPSession> L2TPSession::create(const NetworkSystem& system,
                                                 const std::string& serviceID,
                                                 std::chrono::milliseconds startBound,
                                                 std::chrono::milliseconds stopBound) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<L2TPSession> session(new L2TPSession(startBound, stopBound));
    session->connection_ = SCNetworkConnection::createWithServiceID(
        system, serviceID, network_connection_callback,
        SCNetworkConnectionContext{0, session->record_.get()});
    if (!session->connection_) {
        Log::notice("Failed to create connection by id: %d", SCError());
        return nullptr;
    }
    return session;
}

// The loop is stopped both by the status callback and by a cancellation, so Stopped alone does not
// prove that a status came. If a report and a cancellation fall into the same wait, the
// cancellation wins and the answer is false.
bool L2TPSession::waitForStatus(std::chrono::milliseconds bound, Cancellation& cancellation) {
    const auto loop = RunLoop::current();
    // Posted, not called: a stop before the loop runs would be forgotten.
    const auto wake = cancellation.onCancel([loop] { loop->perform([loop] { loop->stop(); }); });
    const RunLoop::Result result = loop->run(bound);
    connection_->unscheduleFromRunLoop(loop);
    return result == RunLoop::Result::Stopped && !cancellation.isCancelled();
}

bool L2TPSession::scheduleHere(const char* disconnectedText) {
    if (!connection_->scheduleWithRunLoop(RunLoop::current())) {
        Log::notice("Failed to schedule connection: %d", SCError());
        return false;
    }
    logStatus(connection_->getStatus(), disconnectedText);
    return true;
}

// True only if the last word was "connected" and no interrupt came before the phase turned Over.
// The connection is scheduled before it is started, so that its reports have a loop to arrive on.
bool L2TPSession::beforeStartBlock(const nlohmann::json& userOptions, Cancellation& cancellation) {
    if (!scheduleHere("Status disconnected. It's OK")) {
        return false;
    }
    Log::line("Connecting...");
    {
        // Checking the flag and entering Waiting under one lock leaves no gap: an interrupt() is
        // either seen here and nothing is started, or it finds Waiting and calls stop itself.
        MutexLock guard(mutex_);
        if (interrupted_) {
            Log::line("Disconnect asked before the start");
            connection_->unscheduleFromRunLoop(RunLoop::current());
            return false;
        }
        startPhase_ = StartPhase::Waiting;
    }
    if (!connection_->start(userOptions)) {
        Log::notice("Failed to start connection: %d", SCError());
        connection_->unscheduleFromRunLoop(RunLoop::current());
        MutexLock guard(mutex_);
        startPhase_ = StartPhase::Over;
        return false;
    }
    const bool reported = waitForStatus(startBound_, cancellation);
    bool interrupted = false;
    {
        // Once the phase is Over, interrupt() returns without touching anything, so the copy of
        // the flag taken here is final.
        MutexLock guard(mutex_);
        startPhase_ = StartPhase::Over;
        interrupted = interrupted_;
    }
    if (!reported) {
        // The system never said how the start ended: give the attempt up.
        if (cancellation.isCancelled()) {
            Log::notice("The helper is ending, stopping the connection");
        } else {
            Log::notice("No status within %lld seconds, stopping the connection",
                        static_cast<long long>(startBound_.count() / 1000));
        }
        // Set for a cancelled wait as well as for one that ran out. It makes failureStatus()
        // answer OtherFailed without looking at the record, which may hold a status from halfway
        // through the attempt.
        startTimedOut_ = true;
        record_->result = 1;
        connection_->stop();
        return false;
    }
    if (interrupted && record_->result == 0) {
        // The Disconnect's stop crossed the report that it came up: the
        // tunnel is on its way down, so wait for that instead.
        if (connection_->scheduleWithRunLoop(RunLoop::current())) {
            waitForStatus(stopBound_, cancellation);
        }
        // Set whatever the second wait brought, so an interrupted start is never answered as
        // connected.
        record_->result = 1;
    }
    return record_->result == 0;
}

// Acts at most once. In phase Before it only leaves the flag for beforeStartBlock() to find.
void L2TPSession::interrupt() {
    MutexLock guard(mutex_);
    if (interrupted_ || startPhase_ == StartPhase::Over) {
        return;
    }
    interrupted_ = true;
    if (startPhase_ == StartPhase::Waiting) {
        Log::line("Disconnect asked while connecting, stopping the connection");
        // Called with the mutex held, so the phase cannot turn Over between the check and the
        // stop. The status callback does not take this mutex.
        connection_->stop();
    }
}

// The connected server is cleared only after a reported end. The other ways out return false and
// leave it set.
bool L2TPSession::block(ClientThread& worker, VPNConnectionManager& manager) {
    Log::line("VPN connection openned, waiting");
    worker.waitUntilCancelled();
    Log::line("Thread cancelled, disconnecting");
    if (!scheduleHere("Status disconnected")) {
        return false;
    }
    Log::line("Disconnecting...");
    if (!connection_->stop()) {
        Log::notice("Failed to stop connection: %d", SCError());
        connection_->unscheduleFromRunLoop(RunLoop::current());
        return false;
    }
    if (!waitForStatus(stopBound_, manager.cancellation())) {
        if (manager.cancellation().isCancelled()) {
            Log::notice("The helper is ending: not waiting for the connection to stop");
        } else {
            Log::notice("No status within %lld seconds of stopping the connection",
                        static_cast<long long>(stopBound_.count() / 1000));
        }
        return false;
    }
    // The record still holds 0 from the successful start until a disconnected or invalid report
    // sets 1, so 0 here means that the stop was answered by "connected".
    if (record_->result == 0) {
        Log::line("Status connected, it's very weird");
        return false;
    }
    manager.clearConnectedServer();
    Log::notice("Connection stopped with status: %s", "Disconnected");
    return true;
}

// Maps the last extended status to the detail for the client. A PPP entry with last cause 19 gives
// AuthFailed and one with 5 gives OtherFailed. A missing or non-integer cause is OtherFailed too,
// and is not treated as 0. Each key is checked first because operator[] on a const json must not
// be given an absent key.
kavrin::ExtStatus L2TPSession::failureStatus() const {
    if (startTimedOut_) {
        return kavrin::OtherFailed;
    }
    const nlohmann::json& extended = record_->extendedStatus;
    if (!extended.is_object() || !extended.contains(kSCEntNetPPP)) {
        return kavrin::OtherFailed;
    }
    const nlohmann::json& ppp = extended[kSCEntNetPPP];
    if (!ppp.is_object() || !ppp.contains(kSCPropNetPPPLastCause) ||
        !ppp[kSCPropNetPPPLastCause].is_number_integer()) {
        return kavrin::OtherFailed;
    }
    const int lastCause = ppp[kSCPropNetPPPLastCause].get<int>();
    // 19 is pppd's "authentication to the peer failed"; a refusal may also
    // come without a cause (0).
    return lastCause == 19 || lastCause == 0 ? kavrin::AuthFailed : kavrin::OtherFailed;
}
