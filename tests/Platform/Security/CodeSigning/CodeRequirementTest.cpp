/*
 * Pins the one form of requirement that CodeRequirement::parse takes: an identifier, quoted or
 * bare, joined by "and" to a quoted common name of the leaf certificate. Accepted texts must give
 * back both values without quotes and escapes, while each listed departure must yield no
 * requirement and an error text.
 */
#include "Platform/Security/CodeSigning/CodeRequirement.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeRequirementTest, AcceptsTheAuthorizedClientForm) {
    const struct {
        const char* text;
        const char* identifier;
        const char* commonName;
    } cases[] = {
        {R"(identifier "org.kavrin.Kavrin" and certificate leaf[subject.CN] = "Kavrin Signing")",
         "org.kavrin.Kavrin", "Kavrin Signing"},
        {R"(identifier org.kavrin.Kavrin and certificate leaf[subject.CN] = "A")",
         "org.kavrin.Kavrin", "A"},
        {R"(identifier "id" and certificate leaf[subject.CN] = "Say \"hi\" \\ bye")", "id",
         R"(Say "hi" \ bye)"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        std::string error;
        const auto requirement = CodeRequirement::parse(entry.text, error);
        ASSERT_TRUE(requirement) << error;
        EXPECT_EQ(requirement->identifier(), entry.identifier);
        EXPECT_EQ(requirement->leafCommonName(), entry.commonName);
    }
}

TEST(CodeRequirementTest, RefusesEverythingElse) {
    // Some differ from the accepted form very little: the last lacks only the spaces around the
    // equals sign.
    const char* texts[] = {
        "",
        R"(identifier "org.kavrin.Kavrin")",
        R"(identifier "org.kavrin.Kavrin" or certificate leaf[subject.CN] = "A")",
        R"(identifier "org.kavrin.Kavrin" and certificate leaf[subject.O] = "A")",
        R"(identifier "org.kavrin.Kavrin" and certificate leaf[subject.CN] = A)",
        R"(identifier "org.kavrin.Kavrin" and certificate leaf[subject.CN] = "")",
        R"(identifier "org.kavrin.Kavrin" and certificate leaf[subject.CN] = "A)",
        R"(identifier "x" and certificate leaf[subject.CN] = "A" and anchor apple)",
        R"(identifier org/kavrin and certificate leaf[subject.CN] = "A")",
        R"(identifier "a" and certificate leaf[subject.CN]="x")",
    };
    for (const char* text : texts) {
        // Fresh for each text, so a message left by an earlier refusal cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(CodeRequirement::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
