#include "Helper/Utils/OutputLineLog.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// However a child's output is cut into chunks, the log gets its whole lines,
// none empty, the last one even without its newline once the output has ended.
TEST(OutputLineLog, LogsWholeNonEmptyLinesWhateverTheChunks) {
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        Lines logged;
    } cases[] = {
        {"a line cut in three",
         {"2026-12-18 05:03:54 Initialization Seq", "uence Comp", "leted\n"},
         {"Output: 2026-12-18 05:03:54 Initialization Sequence Completed"}},
        {"several lines in one chunk, blank ones among them",
         {"one\n\n  \ntwo\r\nthree\n"},
         {"Output: one", "Output: two", "Output: three"}},
        {"a last line without newline", {"first\nlas", "t"}, {"Output: first", "Output: last"}},
        {"nothing but newlines", {"\n", "\n\n"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        {
            OutputLineLog output;
            for (const std::string& chunk : c.chunks) {
                output.append(chunk);
            }
            const bool unfinished = !c.chunks.back().ends_with('\n');
            EXPECT_EQ(output.loggedLines(), c.logged.size() - (unfinished ? 1 : 0));
        }
        EXPECT_EQ(log.lines(), c.logged);
    }
}

} // namespace
