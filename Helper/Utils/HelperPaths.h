#pragma once

#include <optional>
#include <string>

// The helper's working folder, shared by every connection's configuration
// files: the "Kavrin" folder of the helper user's data directory
// ($XDG_DATA_HOME, else $HOME/.local/share), created on first use. Nothing
// when there is no home.
std::optional<std::string> helperWorkingDirectory();
