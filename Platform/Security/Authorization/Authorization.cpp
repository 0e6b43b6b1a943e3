#include "Platform/Security/Authorization/Authorization.h"

#include "Platform/Process/ChildLaunch.h"
#include "Platform/Process/ProgramRun.h"

#include <unistd.h>

namespace {

// pkexec's statuses for a dismissed prompt and for refused or failed authorization.
constexpr int kPkexecDismissed = kAuthorizationDismissed;
constexpr int kPkexecNotAuthorized = 127;
constexpr char kPkexec[] = "/usr/bin/pkexec";

// What reaches the program beside the fixed environment: pkexec needs only the
// system bus it asks polkit on (it clears the rest for the program it runs);
// a program run directly, what its caller passes on.
std::vector<std::string> passedOnEnvironment(const std::vector<std::string>& passedOn) {
    std::vector<std::string> names = {"DBUS_SYSTEM_BUS_ADDRESS"};
    names.insert(names.end(), passedOn.begin(), passedOn.end());
    return passedOnEntries(names);
}

AuthorizedRun spawnAndWait(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& passedOn) {
    const ChildImage image(arguments.front(), {arguments.begin() + 1, arguments.end()}, "",
                           passedOnEnvironment(passedOn));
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

AuthorizedRun runWithAdministratorRights(const std::vector<std::string>& command,
                                         const std::vector<std::string>& passedOn) {
    return geteuid() == 0 ? spawnAndWait(command, passedOn)
                          : runThroughElevator(kPkexec, command, passedOn);
}

AuthorizedRun runThroughElevator(const std::string& elevator,
                                 const std::vector<std::string>& command,
                                 const std::vector<std::string>& passedOn) {
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.begin(), elevator);
    AuthorizedRun outcome = spawnAndWait(arguments, passedOn);
    if (outcome.exitStatus == kPkexecDismissed || outcome.exitStatus == kPkexecNotAuthorized) {
        outcome.authorizationStatus = outcome.exitStatus;
    }
    return outcome;
}
