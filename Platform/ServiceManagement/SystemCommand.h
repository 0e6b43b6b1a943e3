#pragma once

#include <string>
#include <vector>

// Runs a system program (found on the fixed PATH) and waits for it; false with
// `error` set when it cannot start or exits with a non-zero status.
bool runSystemCommand(const std::vector<std::string>& arguments, std::string& error);
