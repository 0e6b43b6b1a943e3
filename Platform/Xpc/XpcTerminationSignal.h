#pragma once

#include <string>

// Turns SIGTERM into a readable descriptor, so the listener's loop sees it
// between accepts (self-pipe: the handler only writes one byte).
class XpcTerminationSignal {
public:
    static bool install(std::string& error);
    static int descriptor();
};
