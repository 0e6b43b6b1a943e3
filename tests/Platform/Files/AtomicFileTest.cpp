#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("atomic-file-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    fs::path folder;
};

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

} // namespace

TEST_F(AtomicFileTest, WritesExactModeEvenUnderPermissiveUmask) {
    const mode_t previous = umask(0);
    std::string error;
    const bool ok = writeFileAtomic(folder / "secret", "user\npass", 0600, error);
    umask(previous);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(modeOf(folder / "secret"), 0600u);
    EXPECT_EQ(contents(folder / "secret"), "user\npass");
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWholeAndLeavesNothingAside) {
    std::string error;
    ASSERT_TRUE(writeFileAtomic(folder / "cfg", "first version, longer", 0644, error));
    ASSERT_TRUE(writeFileAtomic(folder / "cfg", "second", 0600, error));
    EXPECT_EQ(contents(folder / "cfg"), "second");
    EXPECT_EQ(modeOf(folder / "cfg"), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FailureReportsWhyAndCreatesNothing) {
    std::string error;
    EXPECT_FALSE(writeFileAtomic(folder / "missing" / "cfg", "x", 0600, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "missing"));
}
