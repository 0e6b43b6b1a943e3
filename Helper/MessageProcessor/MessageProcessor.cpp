/*
 * Serves one message of a peer from raw bytes to reply. processMessage decodes the bytes,
 * processRequest chooses the answer by request type, and the result is encoded into a reply made
 * from the message itself. Version is answered from the numbers given at construction, Pathes goes
 * through takePathes, and Status, Connect and Disconnect go to the connection manager, which holds
 * the connection state. This class keeps no state between messages apart from what it was
 * constructed with.
 */
#include "Helper/MessageProcessor/MessageProcessor.h"

#include "ChannelSettings.h"
#include "Platform/Log/Log.h"
#include "Shared/Protocol/MessageCodec.h"

MessageProcessor::MessageProcessor(VPNConnectionManager& manager)
    : MessageProcessor(manager, kHelperVersionMajor, kHelperVersionMinor) {}

#include <utility>

MessageProcessor::MessageProcessor(VPNConnectionManager& manager, int majorVersion,
                                   int minorVersion, ProgramPins pins)
    : manager_(manager), majorVersion_(majorVersion), minorVersion_(minorVersion),
      pins_(std::move(pins)) {}

void MessageProcessor::processMessage(const XpcDictionary& message, XpcPeerConnection& peer) {
    const std::string bytes = message.data("request");
    Log::notice("Size: %ld", static_cast<long>(bytes.size()));
    if (bytes.empty()) {
        return;
    }
    kavrin::XPCRequest request;
    std::string error;
    if (!kavrin::protocol::parse(bytes, request, error)) {
        Log::notice("ERROR: %s", error.c_str());
        return;
    }
    // The reply is made from the message it answers, so only a request that decoded gets one; a
    // request that was decoded but failed is still answered, with FAIL inside the response.
    XpcDictionary reply = XpcDictionary::createReply(message);
    reply.setData("response", kavrin::protocol::serialize(processRequest(request)));
    peer.send(reply);
}

// The helper runs these paths as root: any other program would run with the
// peer's choice of arguments. A refused request leaves the stored paths as
// they were.
bool MessageProcessor::takePathes(const kavrin::PathesRequest& pathes) {
    std::string reason;
    // Both paths are checked before either is stored, so a good OpenVPN path beside a bad pppd
    // path changes nothing. The pppd check is skipped once the OpenVPN one fails, so the reason
    // logged is that of the first refusal.
    if (!leadsToPinnedProgram(pathes.ovpnpath(), pins_.openvpn, reason) ||
        !leadsToPinnedProgram(pathes.pppdpath(), pins_.pppd, reason)) {
        Log::notice("Refused the program paths: %s", reason.c_str());
        return false;
    }
    manager_.setOvpnPath(pathes.ovpnpath());
    manager_.setPppdPath(pathes.pppdpath());
    return true;
}

kavrin::XPCResponse MessageProcessor::processRequest(const kavrin::XPCRequest& request) {
    kavrin::XPCResponse response;
    // Set ahead of the switch, so a type that has no case below still gets a response, holding the
    // type alone.
    response.set_type(request.type());
    switch (request.type()) {
    case kavrin::VERSION: {
        auto* version = response.mutable_version();
        version->set_majorversion(majorVersion_);
        version->set_minorversion(minorVersion_);
        break;
    }
    case kavrin::PATHES: {
        const auto& pathes = request.pathes();
        Log::notice("OpenVPN binary path: %s", pathes.ovpnpath().c_str());
        Log::notice("PPPD binary path: %s", pathes.pppdpath().c_str());
        response.mutable_pathes()->set_status(takePathes(pathes) ? kavrin::OK : kavrin::FAIL);
        break;
    }
    case kavrin::STATUS: {
        // One call supplies both the connected flag and the server, so the two parts of the answer
        // come from the same result.
        const auto state = manager_.connectionState();
        auto* status = response.mutable_status();
        status->set_status(state.connected ? kavrin::CONNECTED : kavrin::DISCONNECTED);
        if (state.server) {
            // Any served peer may ask for Status; the VPN credentials of whoever
            // connected stay in the helper (present, as the message requires, but empty).
            *status->mutable_server() = *state.server;
            // These must come after the copy above, which would otherwise put the stored login and
            // password back into the reply.
            status->mutable_server()->set_login("");
            status->mutable_server()->set_password("");
        }
        break;
    }
    case kavrin::CONNECT: {
        const auto& server = request.connect();
        Log::notice("Connecting to %s:%d by protocol %d", server.dns().c_str(), server.port(),
                    static_cast<int>(server.protocol()));
        const bool connected = manager_.connectToServer(server);
        auto* connect = response.mutable_connect();
        connect->set_status(connected ? kavrin::OK : kavrin::FAIL);
        // Read after the attempt and filled in whether it succeeded or not, so a peer gets it
        // beside OK as well as FAIL.
        connect->set_extstatus(manager_.extStatus());
        break;
    }
    case kavrin::DISCONNECT:
        response.mutable_disconnect()->set_status(manager_.disconnect() ? kavrin::OK
                                                                        : kavrin::FAIL);
        break;
    }
    return response;
}
