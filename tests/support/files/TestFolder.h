#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// The folders still alive in this process, removed should it end through
// exit() before their owners do (a death test's child does). Only the process
// that made a folder removes it: a forked child shares the list, not the folder.
class LiveTestFolders {
public:
    static void add(const std::filesystem::path& path) {
        State& state = shared();
        const std::lock_guard lock(state.mutex);
        state.folders.emplace_back(path, getpid());
    }
    static void remove(const std::filesystem::path& path) {
        State& state = shared();
        const std::lock_guard lock(state.mutex);
        std::erase_if(state.folders, [&](const auto& folder) { return folder.first == path; });
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::pair<std::filesystem::path, pid_t>> folders;
    };
    // Never destroyed: the exit handler still reads it.
    static State& shared() {
        static State* const state = [] {
            auto* made = new State;
            std::atexit(removeAtExit);
            return made;
        }();
        return *state;
    }
    static void removeAtExit() {
        State& state = shared();
        const std::lock_guard lock(state.mutex);
        for (const auto& [path, owner] : state.folders) {
            if (owner == getpid()) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
        state.folders.clear();
    }
};

// A fresh empty folder under the temporary directory (or `parent`), named after
// the running test, removed with everything in it at the end (or at exit).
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
        LiveTestFolders::add(path_);
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        LiveTestFolders::remove(path_);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    static constexpr std::size_t kNameLength = 40;

    std::filesystem::path path_;
};
