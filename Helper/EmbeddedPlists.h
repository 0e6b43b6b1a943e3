#pragma once

#include <string_view>

// The helper's information and launchd property lists (XML), built from the
// build settings and kept in sections of their own in the executable, where
// readExecutableSection() finds them (kInfoPlistSection, kLaunchdPlistSection)
// without running the helper.
std::string_view embeddedInfoPlist();
std::string_view embeddedLaunchdPlist();
