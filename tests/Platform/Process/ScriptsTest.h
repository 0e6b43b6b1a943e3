#pragma once

#include "tests/support/files/RootOwnedFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

// Tests that run shell scripts of their own from a root-owned folder.
class ScriptsTest : public ::testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body) {
        return folder_.write(name, "#!/bin/sh\n" + body, 0755);
    }

    // No child of this test process is left unreaped.
    static void expectNoChildLeft() {
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    RootOwnedFolder folder_;
};
