/*
 * Looks up a program by name, runs it to its end and turns a failure into text.
 */
#include "Platform/ServiceManagement/SystemCommand.h"

#include "Platform/Process/ProgramRun.h"

bool runSystemCommand(const std::vector<std::string>& arguments, std::string& error) {
    // `arguments` must not be empty: front() of an empty vector is undefined.
    const std::string& name = arguments.front();
    const std::string program = programOnFixedPath(name);
    if (program.empty()) {
        error = name + ": not found";
        return false;
    }
    const ChildImage image(program, {arguments.begin() + 1, arguments.end()}, "");
    const ProgramRun run = runAndWait(image, false);
    if (!run.succeeded()) {
        error = run.describe(name);
        return false;
    }
    return true;
}
