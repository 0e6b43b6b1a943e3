// The two lists embedded in the built helper, read from its file as the
// installer reads them.
#include "ChannelSettings.h"
#include "Platform/Security/CodeSigning/AuthorizedClients.h"
#include "Platform/Security/CodeSigning/ExecutableSection.h"
#include "Platform/Security/CodeSigning/PropertyList.h"

#include <gtest/gtest.h>

namespace {

// A section that can't be read or parsed is reported with its error but doesn't stop the test: an
// empty list comes back instead. Callers therefore assert the number of entries first, which ends
// the test before a lookup in that empty list is dereferenced.
PropertyListValue embeddedList(const char* section) {
    std::string error;
    const auto text = readExecutableSection(KAVRIN_HELPER_EXECUTABLE, section, error);
    EXPECT_TRUE(text) << error;
    const auto list = parsePropertyList(text.value_or(""), error);
    EXPECT_TRUE(list) << error;
    return list.value_or(PropertyListValue{});
}

TEST(EmbeddedPlistsTest, InformationListNamesTheHelperAndItsOnlyClient) {
    const PropertyListValue info = embeddedList(".kavrin_info_plist");
    ASSERT_EQ(info.entries.size(), 5u);
    EXPECT_EQ(info.find("CFBundleIdentifier")->text, kXPCServiceIdentifier);
    EXPECT_EQ(info.find("CFBundleInfoDictionaryVersion")->text, "6.0");
    EXPECT_EQ(info.find("CFBundleName")->text, "KavrinHelper");
    // Built from the two constants, so a version bump needs no edit here: major 2 and minor 5
    // would expect "2.5".
    EXPECT_EQ(info.find("CFBundleVersion")->text,
              std::to_string(kHelperVersionMajor) + "." + std::to_string(kHelperVersionMinor));
    std::string error;
    // Read a second time because the requirement is taken from the list's text, while embeddedList
    // hands back only the parsed value.
    const auto raw = readExecutableSection(KAVRIN_HELPER_EXECUTABLE, ".kavrin_info_plist", error);
    const auto requirement = authorizedClientRequirement(raw.value_or(""), error);
    ASSERT_TRUE(requirement) << error;
    EXPECT_EQ(requirement->identifier(), kAppIdentifier);
    EXPECT_EQ(requirement->leafCommonName(), kSigningCertificateCN);
}

TEST(EmbeddedPlistsTest, LaunchdListHoldsOnlyTheLabelAndItsService) {
    const PropertyListValue launchd = embeddedList(".kavrin_launchd_plist");
    ASSERT_EQ(launchd.entries.size(), 2u);
    EXPECT_EQ(launchd.find("Label")->text, kXPCServiceIdentifier);
    const PropertyListValue* services = launchd.find("MachServices");
    ASSERT_NE(services, nullptr);
    ASSERT_EQ(services->entries.size(), 1u);
    // The service must carry the same identifier as the label, with the value true.
    EXPECT_TRUE(services->find(kXPCServiceIdentifier)->boolean);
}

} // namespace
