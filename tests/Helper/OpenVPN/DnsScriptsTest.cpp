/*
 * Runs client.up.sh and client.down.sh as child processes and checks their exit statuses and the
 * DNS tool calls they make. The tools are small generated shell scripts in a temporary folder that
 * is the child's whole PATH, and they append to one file, "calls". A test picks tools with
 * addTool(), makes a chosen call fail by creating a "fail-..." file, then uses run() and reads the
 * record through toolCalls(). The record grows from run to run within a test unless the test
 * removes it.
 */
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The up and down scripts as openvpn runs them, with stand-ins for resolvectl,
// resolvconf and logger that record their calls, on a PATH that holds nothing
// else of the system's DNS tools.
class DnsScriptsTest : public testing::Test {
protected:
    void SetUp() override {
        // The child's PATH leaves out /usr/bin, so these two real programs are linked in by name.
        for (const char* program : {"dirname", "printenv"}) {
            fs::create_symlink(fs::path("/usr/bin") / program, tools / program);
        }
        addTool("logger");
    }

    // A stand-in that records "<name> <arguments>" (and its input, for
    // resolvconf) and fails when a file "fail-<name>-<first argument>" exists.
    void addTool(const std::string& name) {
        // Streaming an fs::path puts it in double quotes, so the shell sees one word. The last
        // command's result is the exit status: with "fail-resolvectl-dns" present, "resolvectl dns
        // tun0 ..." is recorded first and then exits with 1.
        const fs::path path = tools / name;
        std::ofstream(path) << "#!/bin/sh\n"
                            << "echo \"" << name << " $*\" >> " << tools / "calls"
                            << "\n"
                            << (name == "resolvconf"
                                    ? "/bin/cat >> " + (tools / "calls").string() + "\n"
                                    : "")
                            << "[ ! -e " << tools << "/fail-" << name << "-\"$1\" ]\n";
        fs::permissions(path, fs::perms(0755));
    }

    // Returns the script's exit status, 127 if execve failed, or -1 if the script did not exit
    // normally.
    int run(const std::string& script, const std::vector<std::string>& environment) {
        std::vector<std::string> entries = {"PATH=" + tools.string(), "dev=tun0"};
        // A caller's "dev=..." lands after the default one, so the name stands twice; the
        // refused-device test needs the script to see the later.
        entries.insert(entries.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (auto& entry : entries) {
            // These pointers lead into the strings of entries, which must not grow or change from
            // here until execve.
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        // As openvpn calls it: the command's options, then openvpn's own arguments.
        const std::string path = std::string(KAVRIN_OVPN_RESOURCE_DIR) + "/" + script;
        const char* argv[] = {path.c_str(),      "-d",   "-f",   "-m", "-w",
                              "-ptADGNWradsgnw", "tun0", "1500", "0",  "10.8.0.2",
                              "255.255.255.0",   "init", nullptr};
        const pid_t pid = fork();
        if (pid == 0) {
            execve(path.c_str(), const_cast<char**>(argv), envp.data());
            // _exit keeps the forked copy of the test program from running exit handlers or going
            // on with the tests.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string calls() const { return readFile(tools / "calls"); }

    std::string toolCalls() const {
        std::string kept;
        for (const auto& line : linesOf(calls())) {
            if (line.rfind("logger ", 0) != 0) {
                kept += line + "\n";
            }
        }
        return kept;
    }

    // Declared before tools, whose initialiser asks it for the path.
    TestFolder folder;
    const fs::path tools = folder.path();
};

// Tests also pick entries by index: [0] is a domain without any server, [1] a single IPv4 server.
const std::vector<std::string> kPushedOptions = {"foreign_option_1=dhcp-option DOMAIN vpn.test",
                                                 "foreign_option_2=dhcp-option DNS 10.8.0.1",
                                                 "foreign_option_3=dhcp-option DNS6 fd00::53"};

} // namespace

TEST_F(DnsScriptsTest, AppliesAndRestoresThroughWhicheverToolIsThere) {
    struct Case {
        std::string what;
        std::vector<std::string> tools;
        bool resolvedRunning;
        std::string upCalls, downCalls;
    };
    // With both tools installed, resolvectl wins if "resolvectl status" succeeds; otherwise
    // resolvconf gets the servers on its standard input.
    const Case cases[] = {
        {"systemd-resolved",
         {"resolvectl", "resolvconf"},
         true,
         "resolvectl status\nresolvectl dns tun0 10.8.0.1 fd00::53\nresolvectl domain tun0 ~.\n",
         "resolvectl status\nresolvectl revert tun0\n"},
        {"resolvconf while resolved is not running",
         {"resolvectl", "resolvconf"},
         false,
         "resolvectl status\nresolvconf -a tun0.openvpn\nnameserver 10.8.0.1\nnameserver "
         "fd00::53\n",
         "resolvectl status\nresolvconf -d tun0.openvpn\n"},
        {"neither", {}, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& tool : {"resolvectl", "resolvconf"}) {
            fs::remove(tools / tool);
        }
        for (const auto& tool : c.tools) {
            addTool(tool);
        }
        if (c.resolvedRunning) {
            fs::remove(tools / "fail-resolvectl-status");
        } else {
            std::ofstream(tools / "fail-resolvectl-status");
        }
        fs::remove(tools / "calls");
        EXPECT_EQ(run("client.up.sh", kPushedOptions), 0);
        EXPECT_EQ(toolCalls(), c.upCalls);
        fs::remove(tools / "calls");
        EXPECT_EQ(run("client.down.sh", kPushedOptions), 0);
        EXPECT_EQ(toolCalls(), c.downCalls);
    }
    // "calls" was last removed before the final down run, so this message comes from
    // client.down.sh in the "neither" case.
    EXPECT_NE(calls().find("neither systemd-resolved nor resolvconf"), std::string::npos)
        << calls();
}

TEST_F(DnsScriptsTest, OnlyWellFormedAddressesAreTaken) {
    addTool("resolvectl");
    const fs::path marker = tools / "marker";
    // The one good address comes last, which shows that refused entries are skipped and do not end
    // the search: 256 exceeds an octet, 010 has a leading zero, 1.2.3 lacks a part.
    const std::vector<std::string> options = {
        "foreign_option_1=dhcp-option DNS 10.8.0.1;touch " + marker.string(),
        "foreign_option_2=dhcp-option DNS $(touch " + marker.string() + ")",
        "foreign_option_3=dhcp-option DNS 256.1.1.1",
        "foreign_option_4=dhcp-option DNS 010.1.1.1",
        "foreign_option_5=dhcp-option DNS 1.2.3",
        "foreign_option_6=dhcp-option DNS 1.2.3.4 5.6.7.8",
        "foreign_option_7=dhcp-option DNS6 fd00::53/64",
        "foreign_option_8=dhcp-option DNS -h",
        "foreign_option_9=dhcp-option DNS 10.8.0.9",
    };
    EXPECT_EQ(run("client.up.sh", options), 0);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(toolCalls(), "resolvectl status\n"
                           "resolvectl dns tun0 10.8.0.9\n"
                           "resolvectl domain tun0 ~.\n");
}

TEST_F(DnsScriptsTest, RefusedDeviceOrFailedApplyFailsUpButNeverDown) {
    addTool("resolvectl");
    EXPECT_EQ(run("client.up.sh", {"dev=tun0;reboot", kPushedOptions[1]}), 1);
    EXPECT_EQ(toolCalls(), "") << "nothing done for a device name it refused";
    EXPECT_EQ(run("client.down.sh", {"dev=tun0;reboot", kPushedOptions[1]}), 0);

    std::ofstream(tools / "fail-resolvectl-dns");
    EXPECT_EQ(run("client.up.sh", kPushedOptions), 1) << "openvpn must not go on without DNS";
    std::ofstream(tools / "fail-resolvectl-revert");
    EXPECT_EQ(run("client.down.sh", kPushedOptions), 0);
}

// Not even "resolvectl status" is expected, so the scripts must look for servers before they look
// for a tool.
TEST_F(DnsScriptsTest, NoServersOfferedDoesNothing) {
    addTool("resolvectl");
    EXPECT_EQ(run("client.up.sh", {kPushedOptions[0]}), 0);
    EXPECT_EQ(run("client.down.sh", {}), 0);
    EXPECT_EQ(toolCalls(), "");
}
