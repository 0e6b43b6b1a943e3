#pragma once

#include <string>

// Makes sure the socket directory exists and can be trusted: created 0755 when
// missing; refused unless it is a real directory owned by this user (root in
// production) that nobody else can write, below directories that only their
// owner (root or this user) can change, or that are sticky.
bool prepareXpcSocketDirectory(const std::string& path, std::string& error);
