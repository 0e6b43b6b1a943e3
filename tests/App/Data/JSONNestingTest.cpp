/*
 * Checks the nesting limit for JSON text, first on the scan alone and then through the reply
 * parser, which must report text that is too deep as an error.
 */
#include "App/Data/JSONNesting.h"
#include "App/Data/QTServer.h"

#include <gtest/gtest.h>

namespace {

// For example, nested(2) gives [[1]].
QByteArray nested(int depth, const QByteArray& inner = "1") {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(JSONNesting, CountsArraysAndObjectsOutsideStringsOnly) {
    using JSONNesting::kMaxDepth;
    // The scan does not need valid JSON, so unclosed braces are enough to reach the limit. In the
    // sibling case the outer bracket plus kMaxDepth - 1 is exactly the limit; a count that did not
    // fall at each closing bracket would go past it.
    const struct {
        const char* name;
        QByteArray json;
        bool tooDeep;
    } cases[] = {
        {"at the limit", nested(kMaxDepth), false},
        {"one past the limit", nested(kMaxDepth + 1), true},
        {"objects count as arrays do", QByteArray(kMaxDepth, '{') + "}", false},
        {"objects past the limit", QByteArray(kMaxDepth + 1, '{'), true},
        {"brackets inside a string", "[\"" + QByteArray(1000, '[') + "\"]", false},
        {"an escaped quote keeps the string open", "[\"a\\\"" + QByteArray(1000, '[') + "\"]",
         false},
        {"an escaped backslash closes it", "[\"a\\\\\"" + nested(kMaxDepth), true},
        {"siblings do not add up",
         QByteArray("[") + nested(kMaxDepth - 1) + "," + nested(kMaxDepth - 1) + "]", false},
        {"not JSON at all", "not json", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JSONNesting::tooDeep(c.json), c.tooDeep) << c.name;
    }
}

// 50,000 levels once crashed the copy of the parsed value.
TEST(JSONNesting, AHostileReplyIsAReaderErrorAndNoRecord) {
    const QString reply = QStringLiteral(R"({"servers":[{"sid":"1","country":%1}]})")
                              .arg(QString::fromLatin1(nested(50000)));
    JSONError error;
    EXPECT_FALSE(QTServer::fromJSON(reply, TextEncoding::UTF8, &error));
    EXPECT_EQ(error.domain, JSONError::kReaderDomain);
    EXPECT_EQ(error.description, JSONNesting::message());
}

} // namespace
