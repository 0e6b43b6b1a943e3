#include "Platform/Security/Authorization/Authorization.h"

#include "Platform/Process/ProgramRun.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// pkexec's statuses for a dismissed prompt and for refused or failed authorization.
constexpr int kPkexecDismissed = kAuthorizationDismissed;
constexpr int kPkexecNotAuthorized = 127;
constexpr char kPkexec[] = "/usr/bin/pkexec";

// What reaches the program beside the fixed environment: pkexec needs only the
// system bus it asks polkit on (it clears the rest for the program it runs);
// the installer, run directly, its install root, socket folder and log choice.
std::vector<std::string> passedOnEnvironment() {
    std::vector<std::string> environment;
    for (const char* name : {"DBUS_SYSTEM_BUS_ADDRESS", "KAVRIN_INSTALL_ROOT", "KAVRIN_SOCKET_DIR",
                             "KAVRIN_LOG_STDERR"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

AuthorizedRun spawnAndWait(const std::vector<std::string>& arguments) {
    const ChildImage image(arguments.front(), {arguments.begin() + 1, arguments.end()}, "",
                           passedOnEnvironment());
    const ProgramRun run = runAndWait(image, true);
    AuthorizedRun outcome;
    outcome.errorOutput = run.errorOutput;
    if (!run.startError.empty() || !run.exited) {
        outcome.errorOutput += run.describe(arguments.front());
    }
    outcome.exitStatus = run.startError.empty() && run.exited ? run.exitCode : -1;
    return outcome;
}

} // namespace

AuthorizedRun runWithAdministratorRights(const std::vector<std::string>& command) {
    return geteuid() == 0 ? spawnAndWait(command) : runThroughElevator(kPkexec, command);
}

AuthorizedRun runThroughElevator(const std::string& elevator,
                                 const std::vector<std::string>& command) {
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.begin(), elevator);
    AuthorizedRun outcome = spawnAndWait(arguments);
    if (outcome.exitStatus == kPkexecDismissed || outcome.exitStatus == kPkexecNotAuthorized) {
        outcome.authorizationStatus = outcome.exitStatus;
    }
    return outcome;
}
