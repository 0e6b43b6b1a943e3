#include "Platform/Log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Log, CaptureSinkReceivesFormattedLinesUntilRemoved) {
    std::vector<std::string> captured;
    Log::setCaptureSink([&](const std::string& text) { captured.push_back(text); });
    Log::notice("Size: %ld", 8L);
    Log::notice("Connecting to %s:%d by protocol %d", "vpn.example.org", 1194, 3);
    Log::line("Received event in helper");
    Log::setCaptureSink(nullptr);
    Log::line("not captured");

    EXPECT_EQ(captured, (std::vector<std::string>{
                            "Size: 8", "Connecting to vpn.example.org:1194 by protocol 3",
                            "Received event in helper"}));
}

TEST(Log, FormatHandlesEmptyAndLongTexts) {
    EXPECT_EQ(Log::format("%s", ""), "");
    const std::string longText(5000, 'x');
    EXPECT_EQ(Log::format("[%s]", longText.c_str()), "[" + longText + "]");
}
