/*
 * Gives a test a scratch directory under the system's temporary folder, with static helpers that
 * read, write and stat files by full path. The directory's name is built from the process id and
 * the running test's names, so construct it only while a test runs: outside one,
 * current_test_info() is null.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kavrin-pptp-") + std::to_string(getpid()) + "-" +
                           test->test_suite_name() + "-" + test->name();
        // Parameterised tests have names such as "Sizes/0", whose slash would add a folder level.
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    static mode_t modeOf(const std::filesystem::path& file) {
        struct stat info {};
        // The mask drops the file type bits, so 0100600 gives 0600; a failed stat gives 0.
        return stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

private:
    std::filesystem::path path_;
};
