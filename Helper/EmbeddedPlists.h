#pragma once

#include <string_view>

// The helper's information and launchd property lists (XML), built from the
// build settings and kept in sections of their own in the executable, where
// readExecutableSection() finds them without running the helper.
inline constexpr char kInfoPlistSection[] = ".kavrin_info_plist";
inline constexpr char kLaunchdPlistSection[] = ".kavrin_launchd_plist";

std::string_view embeddedInfoPlist();
std::string_view embeddedLaunchdPlist();
