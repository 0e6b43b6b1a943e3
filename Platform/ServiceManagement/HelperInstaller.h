#pragma once

#include "Platform/ServiceManagement/HelperJobPaths.h"

#include <filesystem>
#include <string>

// The root side of blessing: takes the helper from the application's bundle,
// checks that it is the helper for `label` signed by the project's certificate,
// copies it to the privileged helpers folder and makes it the system's job for
// `label`, replacing a running older helper.
class HelperInstaller {
public:
    HelperInstaller(HelperJobPaths paths, std::string trustAnchorPem, std::string signingCN);

    bool install(const std::string& label, const std::filesystem::path& bundledHelper,
                 std::string& error) const;

private:
    bool verify(const std::string& label, const std::string& bytes,
                const std::filesystem::path& bundledHelper, std::string& error) const;
    bool copyHelper(const std::string& label, const std::string& bytes, std::string& error) const;
    bool checkLaunchdList(const std::string& label, const std::string& bytes,
                          std::string& launchdList, std::string& error) const;
    bool installSystemdJob(const std::string& label, std::string& error) const;
    bool installDetachedJob(const std::string& label, const std::string& launchdList,
                            std::string& error) const;

    HelperJobPaths paths_;
    std::string trustAnchorPem_;
    std::string signingCN_;
};
