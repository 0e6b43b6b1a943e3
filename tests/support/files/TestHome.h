#pragma once

#include "tests/support/files/HomeVariables.h"
#include "tests/support/files/TestFolder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A home of the test's own: a TestFolder that this process takes as its home
// (homeVariables), so that stores, saved values and settings land inside it.
// The variables are as before once it is gone.
class TestHome : public TestFolder {
public:
    TestHome() {
        for (const auto& [name, value] : homeVariables(path())) {
            const char* previous = std::getenv(name.c_str());
            previous_.emplace_back(name,
                                   previous ? std::optional<std::string>(previous) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~TestHome() {
        for (const auto& [name, value] : previous_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};
