/*
 * Converts protocol codes to and from reply text, log text and the helper's enumeration. Each
 * function walks kProtocolTable and returns another column of the first matching row, so a new
 * protocol needs a row here as well as its enumerator.
 */
#include "App/Source/Models/VPN/VPNProtocol.h"

#include <array>

namespace {

struct ProtocolRow {
    VPNProtocol code;
    const char* replyText;
    const char* logText;
    kavrin::Protocol xpc;
};

// The one table between the application's codes and the wire's.
constexpr std::array<ProtocolRow, 4> kProtocolTable{{
    {VPNProtocol::TCP, "tcp", "TCP", kavrin::TCP},
    {VPNProtocol::UDP, "udp", "UDP", kavrin::UDP},
    {VPNProtocol::PPTP, "pptp", "PPTP", kavrin::PPTP},
    {VPNProtocol::L2TP, "l2tp", "L2TP", kavrin::L2TP},
}};

// Falls back to the first row for a code that has none, so the TCP row must stay first to agree
// with fromXpcProtocol.
const ProtocolRow& rowOf(VPNProtocol protocol) {
    for (const auto& row : kProtocolTable) {
        if (row.code == protocol) {
            return row;
        }
    }
    return kProtocolTable.front();
}

} // namespace

std::optional<VPNProtocol> protocolFromReplyText(const QString& text) {
    for (const auto& row : kProtocolTable) {
        if (text == QLatin1String(row.replyText)) {
            return row.code;
        }
    }
    return std::nullopt;
}

// Compares with the upper-case column: "PPTP" matches, "pptp" gives nullopt.
std::optional<VPNProtocol> protocolFromLogText(const QString& text) {
    for (const auto& row : kProtocolTable) {
        if (text == QLatin1String(row.logText)) {
            return row.code;
        }
    }
    return std::nullopt;
}

QString protocolLogText(VPNProtocol protocol) {
    return QString::fromLatin1(rowOf(protocol).logText);
}

kavrin::Protocol toXpcProtocol(VPNProtocol protocol) {
    return rowOf(protocol).xpc;
}

// A wire value without a row becomes TCP, so callers cannot tell it from a real TCP.
VPNProtocol fromXpcProtocol(kavrin::Protocol protocol) {
    for (const auto& row : kProtocolTable) {
        if (row.xpc == protocol) {
            return row.code;
        }
    }
    return VPNProtocol::TCP;
}
