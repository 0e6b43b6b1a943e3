// The helper as the installer sets it up under a real systemd: a container
// booted from this machine's own root, Kavrin installed into it with the
// build's install rules and the default polkit folder, the installer run as
// the application runs it, and the probe client as root and as other users.
#include "ChannelSettings.h"
#include "tests/support/helper/ProbeReplies.h"
#include "tests/support/openvpn/OpenVPNTestServer.h"
#include "tests/support/openvpn/ProbedTunnel.h"
#include "tests/support/systemd/BootedSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// These strings are built from one another at start-up, in the order they are written, so kLabel
// has to come before the names made from it.
const std::string kLabel = kXPCServiceIdentifier;
const std::string kSocket = std::string(kHelperSocketDir) + "/" + kLabel;
const std::string kService = kLabel + ".service";
const std::string kSocketUnit = kLabel + ".socket";
const std::string kLibexec = KAVRIN_INSTALL_PREFIX "/libexec/kavrin";
// Test programs copied into the container: the signed probe and an older helper.
const std::string kTestPrograms = "/opt/kavrin-test";
const std::string kProbe = kTestPrograms + "/probe";
const std::string kOlderHelper = kTestPrograms + "/KavrinHelper";

// Each test boots its own container with bootAndInstall, sets up a helper with installHelper and
// then looks at it from two sides: systemctl and journalctl run inside the machine, and requests
// sent over the socket by the probe.
class RealSystemdTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "booting a container needs root";
        }
    }

    void TearDown() override {
        // There is no machine when the test was skipped or failed before creating one. The journal
        // has to be fetched here, while the container still exists, because the member is
        // destroyed after TearDown.
        if (HasFailure() && machine) {
            std::cerr << "journal:\n" << machine->run({"journalctl", "--no-pager"}).output;
        }
    }

    // Brings up the container and fills it, but installs no helper yet. It returns void because
    // the ASSERT macros leave a function without a value.
    void bootAndInstall(const std::string& networkNamespace = "") {
        machine = std::make_unique<BootedSystem>(networkNamespace);
        std::string error;
        ASSERT_TRUE(machine->boot(error)) << error;
        // CMake runs on the host. DESTDIR is put in front of every install path, so the files land
        // in the container's root as the host sees it.
        const CommandRun install = runCommand({KAVRIN_CMAKE, "--install", KAVRIN_BUILD_DIR},
                                              {{"DESTDIR", machine->hostPath("/").string()}});
        ASSERT_TRUE(install.succeeded()) << install.output << install.errorOutput;
        fs::create_directories(machine->hostPath(kTestPrograms));
        // Four files are copied in all: each of the two programs and, under the same name plus
        // ".sig", its signature.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{KAVRIN_PROBE, kProbe},
                                       {KAVRIN_OLDER_HELPER, kOlderHelper}}) {
            for (const std::string suffix : {"", ".sig"}) {
                fs::copy_file(from + suffix, machine->hostPath(to + suffix));
            }
        }
    }

    // The installer as the application runs it when it is root.
    CommandRun installHelper(const std::string& helper) {
        // Runs inside the container, so helper is a path as seen there, not on the host.
        return machine->run({kLibexec + "/KavrinHelperInstaller", "bless", kLabel, helper});
    }

    // Gives the property's bare value without the newline that systemctl prints after it. With no
    // output at all the result is empty, as find then returns npos and substr takes everything.
    std::string unitProperty(const std::string& unit, const std::string& property) {
        const CommandRun show =
            machine->run({"systemctl", "show", "--value", "-p", property, unit});
        return show.output.substr(0, show.output.find('\n'));
    }

    // The -S test holds only for a socket, so a plain file left at that path does not count.
    bool socketFileExists() { return machine->run({"test", "-S", kSocket}).succeeded(); }

    // The requests sent by the probe as `user` (root when empty).
    ProbeReplies ask(const std::vector<kavrin::XPCRequest>& requests,
                     const std::string& user = "") {
        std::vector<std::string> words = {kProbe};
        if (!user.empty()) {
            // setpriv goes in front of the probe and becomes it after switching ids, so the helper
            // sees a client with that user's ids. The supplementary groups are taken from the
            // container's group database, which gives a member of sudo that group.
            words.insert(words.begin(),
                         {"setpriv", "--reuid=" + user, "--regid=" + user, "--init-groups"});
        }
        return probeReplies(machine->command(words), kSocket, requests);
    }

    // The helper's answer to Version as "major.minor", empty without one.
    std::string askedVersion(const std::string& user = "") {
        const ProbeReplies replies = ask({probeRequest(kavrin::VERSION)}, user);
        // A refused client, a missing reply and a reply of another kind all give the empty string,
        // so callers that expect a refusal look into the journal for the reason.
        if (replies.size() != 1 || !replies[0] || !replies[0]->has_version()) {
            return "";
        }
        return std::to_string(replies[0]->version().majorversion()) + "." +
               std::to_string(replies[0]->version().minorversion());
    }

    std::string helperJournal() {
        // Makes journald write out what it still holds, otherwise a message the helper has just
        // logged could be absent from the text read next.
        machine->run({"journalctl", "--sync"});
        return machine->run({"journalctl", "--no-pager", "-o", "cat", "-u", kService}).output;
    }

    std::unique_ptr<BootedSystem> machine;
};

// Written the same way as askedVersion writes its result, so the two can be compared as strings.
const std::string kCurrentVersion =
    std::to_string(kHelperVersionMajor) + "." + std::to_string(kHelperVersionMinor);

} // namespace

TEST_F(RealSystemdTest, TheFirstConnectionStartsTheHelperAndANewerOneReplacesIt) {
    bootAndInstall();
    // Installing says nothing when all is well, systemctl's warnings included.
    const CommandRun older = installHelper(kOlderHelper);
    ASSERT_TRUE(older.succeeded()) << older.errorOutput;
    EXPECT_EQ(older.output + older.errorOutput, "");
    EXPECT_EQ(unitProperty(kSocketUnit, "LoadState"), "loaded");
    EXPECT_EQ(unitProperty(kService, "LoadState"), "loaded");
    EXPECT_EQ(unitProperty(kSocketUnit, "SubState"), "listening");
    EXPECT_EQ(unitProperty(kSocketUnit, "UnitFileState"), "enabled");
    // Only the socket is listening so far. With socket activation the service stays down until a
    // client connects.
    EXPECT_EQ(unitProperty(kService, "ActiveState"), "inactive");

    // This request is the first connection, so it is what starts the service. The older helper
    // answers with its own version, 0.9.
    EXPECT_EQ(askedVersion(), "0.9");
    EXPECT_EQ(unitProperty(kService, "ActiveState"), "active");
    // Read while the service is active, since systemd reports a MainPID of 0 for one that has no
    // process.
    const std::string olderPid = unitProperty(kService, "MainPID");

    const CommandRun current = installHelper(kLibexec + "/KavrinHelper");
    ASSERT_TRUE(current.succeeded()) << current.errorOutput;
    EXPECT_EQ(current.output + current.errorOutput, "");
    // The folder under /proc disappears once the process has ended and been reaped.
    EXPECT_FALSE(machine->run({"test", "-d", "/proc/" + olderPid}).succeeded())
        << "the older helper still runs";
    // Asking comes before reading MainPID because it makes sure the new helper runs. A stopped
    // service would report 0, which differs from the older id without proving anything.
    EXPECT_EQ(askedVersion(), kCurrentVersion);
    EXPECT_NE(unitProperty(kService, "MainPID"), olderPid);
    const std::string journal = helperJournal();
    EXPECT_NE(journal.find("Configuring connection event handler for helper"), std::string::npos)
        << journal;
    EXPECT_EQ(journal.find("Refused a client"), std::string::npos) << journal;
}

TEST_F(RealSystemdTest, StoppingTheSocketStopsTheHelperAndRemovesItsFileAndBothRestart) {
    bootAndInstall();
    ASSERT_TRUE(installHelper(kLibexec + "/KavrinHelper").succeeded());
    // Gets the helper running, so that stopping the socket has a service to take down with it.
    ASSERT_EQ(askedVersion(), kCurrentVersion);

    ASSERT_TRUE(machine->run({"systemctl", "stop", kSocketUnit}).succeeded());
    // Only the socket unit was stopped. The service unit requires it, and systemd stops a unit
    // when one it requires is stopped explicitly.
    EXPECT_EQ(unitProperty(kService, "ActiveState"), "inactive");
    EXPECT_FALSE(socketFileExists()) << "nobody would answer on it";

    ASSERT_TRUE(machine->run({"systemctl", "start", kSocketUnit}).succeeded());
    EXPECT_TRUE(socketFileExists());
    // The socket alone was started, so this request has to start the service again before its
    // process id can be noted.
    EXPECT_EQ(askedVersion(), kCurrentVersion);
    const std::string firstPid = unitProperty(kService, "MainPID");

    ASSERT_TRUE(machine->run({"systemctl", "restart", kService}).succeeded());
    // The answer shows that the socket still leads to a working helper after the service alone was
    // restarted.
    EXPECT_EQ(askedVersion(), kCurrentVersion);
    EXPECT_NE(unitProperty(kService, "MainPID"), firstPid);
}

// polkitd reads the action and the rule from where the install put them.
TEST_F(RealSystemdTest, PolkitServesAnAdministratorAndRefusesAnotherUser) {
    bootAndInstall();
    ASSERT_TRUE(installHelper(kLibexec + "/KavrinHelper").succeeded());
    // The two users differ only in membership of the sudo group, so a different answer for them
    // comes down to that. Neither gets a home folder.
    for (const auto& words :
         {std::vector<std::string>{"useradd", "-M", "-G", "sudo", "kavrin-admin"},
          std::vector<std::string>{"useradd", "-M", "kavrin-user"}}) {
        const CommandRun add = machine->run(words);
        ASSERT_TRUE(add.succeeded()) << add.errorOutput;
    }
    // Makes sure polkitd knows the action at all, since an unknown one would turn away the
    // ordinary user as well.
    const CommandRun action =
        machine->run({"pkaction", "--action-id", std::string(kAppIdentifier) + ".control-vpn"});
    EXPECT_TRUE(action.succeeded()) << action.output << action.errorOutput;

    EXPECT_EQ(askedVersion("kavrin-admin"), kCurrentVersion);
    EXPECT_EQ(askedVersion("kavrin-user"), "");
    const std::string journal = helperJournal();
    // The empty answer above could have other causes. This line ties it to the authorization
    // check.
    EXPECT_NE(journal.find("Refused a client that is not authorized"), std::string::npos)
        << journal;
}

// The unit's whole sandbox, seccomp filters included, lets openvpn build its tunnel.
TEST_F(RealSystemdTest, AnOpenVPNTunnelComesUpAndGoesDownUnderTheUnit) {
    if (!KAVRIN_DEV_PKI_IN_USE) {
        GTEST_SKIP() << "the test OpenVPN server needs the development PKI";
    }
    // Created before the machine boots, because the container is started in the server's client
    // namespace.
    OpenVPNTestServer server;
    bootAndInstall(server.clientNamespace());
    ASSERT_TRUE(installHelper(kLibexec + "/KavrinHelper").succeeded());

    // The shared tunnel check sends its requests through ask as root and is given the openvpn and
    // pppd paths of the installed tree, not those of the build.
    expectTunnelUpAndDown([this](const auto& requests) { return ask(requests); }, server,
                          KAVRIN_INSTALL_PREFIX "/share/kavrin/ovpn/openvpn",
                          KAVRIN_INSTALL_PREFIX "/share/kavrin/pptp/pppd");
}
