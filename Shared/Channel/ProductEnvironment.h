#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The product's environment variables, named here once. Tests and the run
// command set them; the Platform layers know none of them: each program hands
// over what they need.
inline constexpr char kInstallRootVariable[] = "KAVRIN_INSTALL_ROOT";
inline constexpr char kSocketDirectoryVariable[] = "KAVRIN_SOCKET_DIR";
inline constexpr char kLogMirrorVariable[] = "KAVRIN_LOG_STDERR";

// Where the helper is installed: "/", or the folder the install-root variable
// names when it is set and not empty (tests and development runs).
std::filesystem::path installRoot();

// True when this process's log lines are also to be copied to standard error
// (the log variable is "1").
bool logMirrorRequested();

// What the installer, run with administrator rights, keeps of its caller's
// environment: the install root, the socket folder and the log choice.
std::vector<std::string> installerPassedOnVariables();

// What the helper the installer starts without systemd keeps of the
// installer's environment: the socket folder and the log choice.
std::vector<std::string> helperPassedOnVariables();
