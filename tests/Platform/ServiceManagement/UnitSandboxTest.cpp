// The real helper under the sandbox of the very unit the installer writes
// (unit-sandbox applies its capability bounding set, no new privileges and
// file-system protections), in the client namespace of the test OpenVPN
// server, asking a real polkitd: it must still check its clients and build
// tunnels. Everything it needs lies under /run, since the unit gives it a
// /tmp of its own.
#include "ChannelSettings.h"
#include "Platform/ServiceManagement/SystemdUnits.h"
#include "Shared/Channel/ProductFolders.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TrustedFolder.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/helper/ProbeReplies.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/openvpn/ProbedTunnel.h"
#include "tests/support/openvpn/TrustedOvpnResources.h"
#include "tests/support/polkit/PrivatePolkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Kept as text because both ids are pasted into setpriv's arguments.
constexpr char kGrantedUser[] = "65534"; // "nobody", named in the rules
constexpr char kOtherUser[] = "65533";

// SetUp starts polkit, the OpenVPN server and the sandboxed helper in that order. The tests then
// talk to the helper only through the probe and its output lines.
class UnitSandboxTest : public testing::Test {
protected:
    void SetUp() override {
        if (!PrivatePolkit::available() || !KAVRIN_DEV_PKI_IN_USE) {
            GTEST_SKIP() << "needs root, Debian's polkitd and the development PKI";
        }
        // Copied first because the unit text written next names the copy's path as the program to
        // run.
        const fs::path program = place.copyProgram(KAVRIN_HELPER_EXECUTABLE, "KavrinHelper");
        writeFile(place / "helper.service",
                  helperServiceUnit(kProductName, kXPCServiceIdentifier, program));
        fs::create_directory(place / "scratch");
        probe = place.copyProgram(KAVRIN_PROBE, "probe");
        fs::copy_file(std::string(KAVRIN_PROBE) + ".sig", probe.string() + ".sig");
        // copy_file carries over the mode of the source, so the signature's mode is set explicitly
        // to be readable by all.
        fs::permissions(probe.string() + ".sig", fs::perms(0644));

        // The rule answers only for "nobody". For any other user it returns nothing, which leaves
        // the decision to the defaults in the policy file.
        polkit = std::make_unique<PrivatePolkit>(
            "/run", std::vector<fs::path>{KAVRIN_POLICY_FILE},
            "polkit.addRule(function(action, subject) {\n"
            "  if (action.id == \"org.kavrin.Kavrin.control-vpn\" && subject.user == "
            "\"nobody\") return polkit.Result.YES;\n});\n");
        std::string error;
        ASSERT_TRUE(polkit->start(error)) << error;
        server = std::make_unique<OpenVPNTestServer>();
        helper = std::make_unique<HelperProcess>(program.string(), "/run");
        // The resulting command nests from left to right: enter the client namespace, apply the
        // sandbox read from helper.service with the scratch folder, then run the helper. The
        // server must therefore exist before the prefix is built.
        std::vector<std::string> prefix = server->clientNamespaceCommand();
        prefix.insert(prefix.end(), {KAVRIN_UNIT_SANDBOX, (place / "helper.service").string(),
                                     (place / "scratch").string()});
        helper->setCommandPrefix(prefix);
        // Points the helper at the private bus and so at the polkitd started above. It has to be
        // set before start, since a process receives its environment when it is launched.
        helper->setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", polkit->busAddress());
        ASSERT_TRUE(helper->start());
    }

    void TearDown() override {
        // The helper is null when the test was skipped or SetUp failed before creating it.
        if (HasFailure() && helper) {
            for (const auto& line : helper->lines()) {
                std::cerr << "helper: " << line << "\n";
            }
        }
    }

    // The requests sent by the probe as `uid` (root when empty).
    ProbeReplies ask(const std::vector<kavrin::XPCRequest>& requests, const std::string& uid = "") {
        std::vector<std::string> words = {probe.string()};
        if (!uid.empty()) {
            // All supplementary groups are dropped, so the client carries nothing but the given
            // uid and gid.
            words.insert(words.begin(),
                         {"setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups"});
        }
        return probeReplies(words, helper->socketPath(), requests);
    }

    bool served(const std::string& uid = "") {
        const ProbeReplies replies = ask({probeRequest(kavrin::VERSION)}, uid);
        // Exactly one reply holding a version counts as served. No reply, an empty one or one of
        // another kind counts as refused.
        return replies.size() == 1 && replies[0] && replies[0]->has_version();
    }

    // Members are destroyed in reverse order: the helper goes first, then the server and polkit it
    // depends on, and last the folder that holds its program.
    TrustedFolder place;
    fs::path probe;
    std::unique_ptr<PrivatePolkit> polkit;
    std::unique_ptr<OpenVPNTestServer> server;
    std::unique_ptr<HelperProcess> helper;
};

} // namespace

TEST_F(UnitSandboxTest, ServesSignedRootAndAnAllowedUserAndRefusesAnother) {
    // Taken before the first request, so lines logged during start-up do not count in the checks
    // below.
    const std::size_t mark = helper->lineCount();
    EXPECT_TRUE(served());
    EXPECT_TRUE(served(kGrantedUser));
    EXPECT_FALSE(served(kOtherUser));
    EXPECT_TRUE(helper->waitForLine("Refused a client that is not authorized", mark));
    // The refused user ran the same signed probe, so the refusal must come from authorization. No
    // request of the three may have failed on the signature.
    EXPECT_EQ(helper->countLines("fails the code-signing requirement", mark), 0u);
}

TEST_F(UnitSandboxTest, BringsAnOpenVPNUdpTunnelUpAndDown) {
    const TrustedOvpnResources resources;
    // Uses the resource folder's openvpn program but the system's own pppd, and sends each request
    // as root.
    expectTunnelUpAndDown([this](const auto& requests) { return ask(requests); }, *server,
                          resources.program(), "/usr/sbin/pppd");
}
