/*
 * Parses XML property lists from memory and looks up sections in ELF files under /proc, checking
 * both what is read and what is refused. A parsed list is a tree of values: find() goes from a
 * dict to the value of a key, items holds an array's entries, and text and boolean hold the simple
 * values. A refusal gives an empty result and an error text.
 */
#include "Platform/Security/CodeSigning/PropertyList.h"
#include "Platform/Security/CodeSigning/ExecutableSection.h"

#include <gtest/gtest.h>

namespace {

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Ends just inside the plist element, so each text adds its own value and closing tag.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

TEST(PropertyListTest, ReadsTheSubsetOfTheEmbeddedLists) {
    // The NUL byte at the end has to be tolerated. It is added as a one-character string because
    // appending the literal "\0" would add nothing.
    const std::string text = kHead + R"(<dict>
  <key>Name</key><string>A &amp; B &lt;&quot;x&quot;&gt;</string>
  <key>Empty</key><string/>
  <key>Clients</key><array><string>one</string><string>two</string></array>
  <key>Services</key><dict><key>org.example</key><true/><key>off</key><false/></dict>
  <key>Count</key><integer>42</integer>
</dict>
</plist>)" + std::string(1, '\0');
    std::string error;
    const auto list = parsePropertyList(text, error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->find("Name")->text, "A & B <\"x\">");
    EXPECT_EQ(list->find("Empty")->kind, PropertyListValue::Kind::String);
    ASSERT_EQ(list->find("Clients")->items.size(), 2u);
    EXPECT_EQ(list->find("Clients")->items[1].text, "two");
    EXPECT_TRUE(list->find("Services")->find("org.example")->boolean);
    EXPECT_FALSE(list->find("Services")->find("off")->boolean);
    // Integers keep their digits as text; no number is converted.
    EXPECT_EQ(list->find("Count")->text, "42");
    // A missing key gives a null pointer, so the lookups above may be dereferenced only because
    // their keys are present.
    EXPECT_EQ(list->find("Missing"), nullptr);
}

TEST(PropertyListTest, RefusesWhatIsNotAWellFormedList) {
    // The 40 nested arrays are all closed properly, so their depth alone is the ground for
    // refusal.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no plist element", "<dict></dict>"},
        {"unclosed dict", kHead + "<dict><key>a</key><true/></plist>"},
        {"repeated key", kHead + "<dict><key>a</key><true/><key>a</key><false/></dict></plist>"},
        {"value without key", kHead + "<dict><string>x</string></dict></plist>"},
        {"unknown element", kHead + "<data>AAAA</data></plist>"},
        {"unknown entity", kHead + "<string>&nbsp;</string></plist>"},
        {"content after the list", kHead + "<true/></plist><true/>"},
        {"nested too deeply",
         kHead + repeated("<array>", 40) + repeated("</array>", 40) + "</plist>"},
    };
    for (const auto& entry : cases) {
        std::string error;
        EXPECT_FALSE(parsePropertyList(entry.text, error)) << entry.name;
        EXPECT_FALSE(error.empty()) << entry.name;
    }
}

TEST(ExecutableSectionTest, ReportsFilesWithoutTheSection) {
    std::string error;
    EXPECT_FALSE(readExecutableSection("/proc/self/status", ".text", error));
    EXPECT_NE(error.find("not a 64-bit little-endian ELF"), std::string::npos) << error;
    // Finding .text here shows that this file can be read, so the refusal that follows is due to
    // the section name.
    EXPECT_TRUE(readExecutableSection("/proc/self/exe", ".text", error));
    EXPECT_FALSE(readExecutableSection("/proc/self/exe", ".kavrin_no_such_section", error));
    EXPECT_NE(error.find("no section"), std::string::npos) << error;
}

} // namespace
