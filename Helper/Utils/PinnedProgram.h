#pragma once

#include <string>

// The packaged programs that a Pathes request may lead the helper to.
struct ProgramPins {
    std::string openvpn;
    std::string pppd;
};

// The packaged programs this build pins (build settings).
ProgramPins packagedProgramPins();

// Whether the absolute `path`, every symlink followed, reaches the very file
// that `pin` reaches (same device and inode). When false, `reason` says why.
// Whether the path may be run is the trusted-program check's matter, made
// when the program starts.
bool leadsToPinnedProgram(const std::string& path, const std::string& pin, std::string& reason);
