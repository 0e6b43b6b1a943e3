#pragma once

#include <google/protobuf/message_lite.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kavrin::testing {

// The wire bytes in hex: the lite runtime has no text form of a message.
inline std::string hexBytes(const std::string& bytes) {
    std::string hex;
    for (const unsigned char byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x ", byte);
        hex += pair;
    }
    return hex;
}

// Two messages of one type are the same when they set the same fields to the
// same values: their encodings (fields in number order) are then identical.
inline ::testing::AssertionResult sameMessage(const google::protobuf::MessageLite& actual,
                                              const google::protobuf::MessageLite& expected) {
    const std::string actualBytes = actual.SerializePartialAsString();
    const std::string expectedBytes = expected.SerializePartialAsString();
    if (actual.GetTypeName() == expected.GetTypeName() && actualBytes == expectedBytes) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual.GetTypeName() << " [" << hexBytes(actualBytes) << "] differs from "
           << expected.GetTypeName() << " [" << hexBytes(expectedBytes) << "]";
}

} // namespace kavrin::testing
