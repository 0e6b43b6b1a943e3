#pragma once

#include <string>
#include <vector>

// Starts `program` with `arguments` in a session of its own, without pipes,
// and does not wait for it. True when the program was started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments);
