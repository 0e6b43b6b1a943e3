// Debian's pppd reads the option file we write: every option is accepted and
// the host, name and password it takes are the ones we gave. No link can come
// up here, so pppd runs with "dryrun" and a probe plug-in under the name the
// file loads, which reports what pppd read.
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/pppd/PptpServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace {

struct DryRun {
    int status = -1;
    std::string output;
};

DryRun runPppdDryRun(const std::string& optionFile) {
    const std::string command = std::string("'") + KAVRIN_PPPD_DRYRUN_SCRIPT + "' '" + optionFile +
                                "' '" + KAVRIN_PPPD_PROBE_PLUGIN + "'";
    DryRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, count);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string fromHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return text;
}

// The probe's lines "probe <option> <hex>".
std::map<std::string, std::string> probedValues(const std::string& output) {
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, option, hex;
        if (words >> tag >> option && tag == "probe") {
            words >> hex;
            values[option] = fromHex(hex);
        }
    }
    return values;
}

TEST(RealPppdReadsOptionFile, TakesHostNameAndPasswordAsWritten) {
    struct Case {
        std::string host, login, password;
    };
    const Case cases[] = {
        {"vpn7.example.net", "alice", "s3cret"},
        {"10.20.30.40", "quote\"d login", "pass\"word"},
        {"vpn.example.net", "back\\slash", "ends in backslash\\"},
        {"vpn.example.net", "it's #1", "with \\n and \\x41 kept"},
        // The longest values the helper writes reach pppd whole.
        {std::string(249, 'h') + ".net", std::string(254, 'n') + "\"",
         "\\" + std::string(254, 'p')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        TestFolder folder;
        const auto path = PPPDConfigUtils(folder.path().string())
                              .writeConfig(pptpServer(c.host, c.login, c.password));
        ASSERT_TRUE(path);

        const DryRun run = runPppdDryRun(*path);
        if (run.status == 77) {
            GTEST_SKIP() << "cannot run pppd here: " << run.output;
        }
        EXPECT_EQ(run.status, 0) << run.output;
        const auto values = probedValues(run.output);
        EXPECT_EQ(values.count("remoteaddress") ? values.at("remoteaddress") : "<none>", c.host)
            << run.output;
        EXPECT_EQ(values.count("name") ? values.at("name") : "<none>", c.login);
        EXPECT_EQ(values.count("password") ? values.at("password") : "<none>", c.password);
    }
}

} // namespace
