#pragma once

#include "tests/support/webservice/Scenario.h"

#include <optional>
#include <string>

// Scenarios of a hostile or broken service, for the server lists (the
// per-protocol lists and the full list of the sign-in screens) and the flags:
//   deep-nesting     a server's country nested 50,000 arrays deep
//   huge-name        the first server's name (full list: country) is 10 MB
//   html-names       every name (full list: country) is markup
//   many-servers     the full list holds 100,000 servers (servers-10000: 10,000)
//   wrong-shape-array, wrong-shape-object, wrong-types
//                    a list reply of [], of {}, or whose server list is a text
//   huge-flag        every flag is a 5600 x 5600 PNG
//   non-image-flag   every flag is text labelled as a PNG
namespace HostileReplies {

bool isScenario(const std::string& name);
// The reply under `name`, or nothing when the scenario leaves this route alone.
std::optional<Reply> apply(const std::string& name, RouteKind kind, const Reply& normal);

} // namespace HostileReplies
