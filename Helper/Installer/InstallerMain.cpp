// KavrinHelperInstaller: the root program that installs the helper. The
// application runs it through pkexec; it installs only the helper of this
// build's label, and only when it carries this project's signature.
#include "Platform/ServiceManagement/HelperInstaller.h"
#include "Shared/Channel/HelperIdentity.h"
#include "Shared/Channel/HelperSocket.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "Shared/Channel/ProductFolders.h"
#include "SigningTrustAnchor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Whatever the caller's umask, nothing installed is writable by others.
    umask(022);
    if (argc != 4 || std::strcmp(argv[1], "bless") != 0) {
        std::fprintf(stderr, "usage: %s bless <label> <helper executable>\n", argv[0]);
        return 2;
    }
    if (geteuid() != 0) {
        std::fprintf(stderr, "Installing the helper needs administrator rights\n");
        return 1;
    }
    const std::string label = argv[2];
    if (label != helperLabel()) {
        std::fprintf(stderr, "Unknown helper label \"%s\"\n", label.c_str());
        return 1;
    }
    // Tests install into a temporary root; pkexec clears the environment, so
    // an unprivileged caller cannot redirect a real installation.
    const HelperInstaller installer(kProductName, HelperJobPaths(installRoot(), kHelperJobFolders),
                                    helperSocketDirectory(), helperPassedOnVariables(),
                                    kSigningTrustAnchor, signingCertificateCommonName());
    // pkexec names the user it ran us for; run directly, the user is whoever ran us.
    const char* pkexecUid = std::getenv("PKEXEC_UID");
    const uid_t installingUser = pkexecUid && *pkexecUid
                                     ? static_cast<uid_t>(std::strtoul(pkexecUid, nullptr, 10))
                                     : getuid();
    std::string error;
    if (!installer.install(label, argv[3], installingUser, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
