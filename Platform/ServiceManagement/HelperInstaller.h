#pragma once

#include "Platform/ServiceManagement/HelperJobPaths.h"
#include "Platform/ServiceManagement/SystemCommand.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The root side of blessing: takes the helper from the application's bundle,
// checks that it is the helper for `label` signed by the project's certificate,
// copies it to the privileged helpers folder and makes it the system's job for
// `label`, replacing a running older helper. It records who installed it:
// the helper serves that user when polkit cannot be asked.
class HelperInstaller {
public:
    // Runs a system program (systemctl) to its end; false with `error` set when it failed.
    using SystemCommandRunner =
        std::function<bool(const std::vector<std::string>& arguments, std::string& error)>;

    // The helper listens in `socketDirectory`, on a socket named after its
    // label; `productName` names it in its systemd units. Started without
    // systemd, it keeps the variables of this process's environment named in
    // `helperPassedOn`.
    HelperInstaller(std::string productName, HelperJobPaths paths, std::string socketDirectory,
                    std::vector<std::string> helperPassedOn, std::string trustAnchorPem,
                    std::string signingCN, SystemCommandRunner runCommand = runSystemCommand);

    bool install(const std::string& label, const std::filesystem::path& bundledHelper,
                 uid_t installingUser, std::string& error) const;

private:
    bool verify(const std::string& label, const std::string& bytes,
                const std::filesystem::path& bundledHelper, std::string& error) const;
    bool copyHelper(const std::string& label, const std::string& bytes, std::string& error) const;
    bool checkLaunchdList(const std::string& label, const std::string& bytes,
                          std::string& launchdList, std::string& error) const;
    bool recordInstallingUser(const std::string& label, uid_t user, std::string& error) const;
    bool installSystemdJob(const std::string& label, std::string& error) const;
    bool installDetachedJob(const std::string& label, const std::string& launchdList,
                            std::string& error) const;
    std::string socketPath(const std::string& label) const;

    std::string productName_;
    HelperJobPaths paths_;
    std::string socketDirectory_;
    std::vector<std::string> helperPassedOn_;
    std::string trustAnchorPem_;
    std::string signingCN_;
    SystemCommandRunner runCommand_;
};
