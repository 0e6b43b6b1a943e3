#pragma once

#include "tests/support/files/TestFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

// A home of the test's own: a TestFolder that HOME names, with no
// XDG_CONFIG_HOME to send settings elsewhere, so that stores, saved values and
// settings land inside it. Both variables are as before once it is gone.
class TestHome : public TestFolder {
public:
    TestHome() : previousHome_(read("HOME")), previousConfig_(read("XDG_CONFIG_HOME")) {
        setenv("HOME", path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~TestHome() {
        restore("HOME", previousHome_);
        restore("XDG_CONFIG_HOME", previousConfig_);
    }

private:
    static std::optional<std::string> read(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::optional<std::string> previousHome_;
    std::optional<std::string> previousConfig_;
};
