/*
 * Checks the download of country flag images through the shared RestService: a good reply hands
 * over the image bytes once, while a failed one stays silent, with neither a callback nor a log
 * line.
 */
#include "tests/App/Connection/RestServiceTest.h"

namespace {

using FlagImagesTest = RestServiceTest;

TEST_F(FlagImagesTest, LoadsTheFlagOfACountryKey) {
    int calls = 0;
    QByteArray image;
    rest().loadCountryImage(QStringLiteral("new_zealand"), [&](const QByteArray& bytes) {
        ++calls;
        image = bytes;
    });
    waitForCall(calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(image, QByteArray::fromStdString(DevWebService::flagPng("nz")));
    // The hex escape ends at the P, which is no hex digit, so the literal is the byte 0x89
    // followed by PNG.
    EXPECT_TRUE(image.startsWith("\x89PNG"));
}

struct SilentCase {
    const char* scenario;
    const char* country;
    // Compared with the path the service reports, where an escaped question mark shows up as a
    // plain one.
    const char* pathSeen;
};

void PrintTo(const SilentCase& c, std::ostream* out) {
    *out << c.scenario << " " << c.country;
}

class SilentFlagFailures : public RestServiceTest,
                           public ::testing::WithParamInterface<SilentCase> {};

// "usa.png?" would fetch the usa flag if the key went into the address unescaped.
TEST_P(SilentFlagFailures, CallNothingAndLogNothing) {
    const SilentCase& c = GetParam();
    service().setScenario(c.scenario);
    int calls = 0;
    rest().loadCountryImage(QString::fromUtf8(c.country), [&](const QByteArray&) { ++calls; });
    // Zero calls prove something only once the service has seen this path and a late reply has had
    // time to arrive.
    settleAfterRequest(c.pathSeen);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log_.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentFlagFailures,
    ::testing::Values(SilentCase{"normal", "atlantis", "/openvpnall/admin/country/atlantis.png"},
                      SilentCase{"normal", "usa.png?", "/openvpnall/admin/country/usa.png?.png"},
                      SilentCase{"wrong-content-type", "usa", "/openvpnall/admin/country/usa.png"},
                      SilentCase{"server-error", "usa", "/openvpnall/admin/country/usa.png"}));

} // namespace
