#pragma once

#include <stdexcept>
#include <string>

// A store write (or the opening of the store) that failed; what() is the reason.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& reason) : std::runtime_error(reason) {}
};
