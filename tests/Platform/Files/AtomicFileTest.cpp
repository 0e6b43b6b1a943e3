/*
 * Checks that writeFileAtomic gives a file exactly the content and mode asked for, replaces an
 * existing file whole, and reports a reason when it fails.
 */
#include "Platform/Files/AtomicFile.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    TestFolder temporary;
    // Initialised from temporary, so it must stay declared after it.
    const fs::path folder = temporary.path();
};

} // namespace

TEST_F(AtomicFileTest, WritesExactModeEvenUnderPermissiveUmask) {
    // The umask belongs to the whole process: it is put back before the first ASSERT, which could
    // leave the test early.
    const mode_t previous = umask(0);
    std::string error;
    const bool ok = writeFileAtomic(folder / "secret", "user\npass", 0600, error);
    umask(previous);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(modeOf(folder / "secret"), 0600u);
    EXPECT_EQ(readFile(folder / "secret"), "user\npass");
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWholeAndLeavesNothingAside) {
    std::string error;
    ASSERT_TRUE(writeFileAtomic(folder / "cfg", "first version, longer", 0644, error));
    ASSERT_TRUE(writeFileAtomic(folder / "cfg", "second", 0600, error));
    EXPECT_EQ(readFile(folder / "cfg"), "second");
    EXPECT_EQ(modeOf(folder / "cfg"), 0600u);
    // Counts the folder's entries; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FailureReportsWhyAndCreatesNothing) {
    std::string error;
    EXPECT_FALSE(writeFileAtomic(folder / "missing" / "cfg", "x", 0600, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "missing"));
}
