#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <cstdint>
#include <optional>

#include <QString>

// The application's own protocol codes. The helper's wire enumeration numbers
// the same four protocols differently; convert only through the functions below.
enum class VPNProtocol : int32_t { TCP = 0, UDP = 1, PPTP = 2, L2TP = 3 };

// The code named by a server-list reply's "protocol" text (exact, case-sensitive).
std::optional<VPNProtocol> protocolFromReplyText(const QString& text);

// "TCP", "UDP", "PPTP" or "L2TP": the text of the record's log form.
QString protocolLogText(VPNProtocol protocol);
// The code whose log form is exactly `text`, as the screens' protocol labels show it.
std::optional<VPNProtocol> protocolFromLogText(const QString& text);

kavrin::Protocol toXpcProtocol(VPNProtocol protocol);
VPNProtocol fromXpcProtocol(kavrin::Protocol protocol);
