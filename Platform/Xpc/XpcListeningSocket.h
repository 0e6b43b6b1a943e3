#pragma once

#include <string>

// The listening socket of the service: descriptor 3 when systemd activated us
// for it, else a new socket bound at "<socketDirectory>/<name>" (a stale socket
// file is replaced, a live one or any other file is not). -1 and `error` on failure.
int openXpcListeningSocket(const std::string& socketDirectory, const std::string& serviceName,
                           std::string& error);
