#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh empty folder under the temporary directory (or `parent`), named after
// the running test, removed with everything in it at the end.
class TestFolder {
public:
    TestFolder() : TestFolder(std::filesystem::temp_directory_path()) {}
    explicit TestFolder(const std::filesystem::path& parent) {
        std::string name = "kavrin";
        if (const auto* test = testing::UnitTest::GetInstance()->current_test_info()) {
            name += std::string("-") + test->test_suite_name() + "-" + test->name();
        }
        std::replace(name.begin(), name.end(), '/', '_');
        // Room left for the Unix sockets tests make inside (108 bytes a path).
        name.resize(std::min<std::size_t>(name.size(), kNameLength));
        std::string pattern = (parent / (name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder like " + pattern);
        }
        path_ = pattern;
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    static constexpr std::size_t kNameLength = 40;

    std::filesystem::path path_;
};
