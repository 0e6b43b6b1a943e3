#pragma once

#include <string>

namespace SCIdentifiers {

// A new random identifier in the upper-case UUID form the preferences use
// for sets and services.
std::string make();

} // namespace SCIdentifiers
