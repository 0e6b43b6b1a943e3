#pragma once

#include <chrono>
#include <string>

// Connects to the helper's socket, retrying a bounded number of times while
// the helper does not listen (refused) or its backlog is full (another
// client's flood): each try waits in the kernel for room in the backlog, then
// backs off before the next, twice as long each time. The socket returned is
// blocking; -1 once every try failed.
namespace HelperSocketConnect {

inline constexpr int kAttempts = 5;
inline constexpr auto kFirstWait = std::chrono::milliseconds(50);

int connect(const std::string& socketPath);

} // namespace HelperSocketConnect
