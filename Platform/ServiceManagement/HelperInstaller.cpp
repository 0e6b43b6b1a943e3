/*
 * Installs a signed helper program as a system job. install() reads the helper into memory once,
 * checks its signature and its embedded launchd list, and only then writes anything: the program,
 * the installing user's uid and the job itself. With systemd the job is a socket unit and a
 * service unit, and the helper starts on the first connection. Without it, the helper is started
 * directly and install() waits until its socket listens. The first step that fails ends the
 * installation, with the reason in error.
 */
#include "Platform/ServiceManagement/HelperInstaller.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Security/CodeSigning/CodeSignature.h"
#include "Platform/Security/CodeSigning/ExecutableSection.h"
#include "Platform/Security/CodeSigning/PropertyList.h"
#include "Platform/ServiceManagement/DetachedHelper.h"
#include "Platform/ServiceManagement/InstallFolder.h"
#include "Platform/ServiceManagement/SystemdUnits.h"
#include "Platform/Xpc/XpcSocketIO.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// How long a helper started directly has to begin listening before the installation counts as
// failed.
constexpr auto kSocketWait = std::chrono::seconds(10);

bool readFile(const fs::path& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

// Polls every 20 ms, as a detached helper gives no other sign here that it is ready. Used only
// without systemd.
bool waitForSocket(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kSocketWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (xpcsocket::isListening(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

HelperInstaller::HelperInstaller(std::string productName, HelperJobPaths paths,
                                 std::string socketDirectory,
                                 std::vector<std::string> helperPassedOn,
                                 std::string trustAnchorPem, std::string signingCN,
                                 SystemCommandRunner runCommand)
    : productName_(std::move(productName)), paths_(std::move(paths)),
      socketDirectory_(std::move(socketDirectory)), helperPassedOn_(std::move(helperPassedOn)),
      trustAnchorPem_(std::move(trustAnchorPem)), signingCN_(std::move(signingCN)),
      runCommand_(std::move(runCommand)) {}

// Both kinds of job use this path: the socket unit is given it, and the detached start waits on
// it. For "/run/x" and label "a.b" it is "/run/x/a.b".
std::string HelperInstaller::socketPath(const std::string& label) const {
    return socketDirectory_ + "/" + label;
}

bool HelperInstaller::install(const std::string& label, const fs::path& bundledHelper,
                              uid_t installingUser, std::string& error) const {
    // Read once: what is checked is exactly what gets installed.
    std::string bytes;
    std::string launchdList;
    // The order matters: both checks come before copyHelper(), so a refused helper leaves the
    // installed one untouched. The launchd list is taken from the same bytes the signature was
    // checked against, so it is covered by that signature.
    if (!readFile(bundledHelper, bytes, error) || !verify(label, bytes, bundledHelper, error) ||
        !checkLaunchdList(label, bytes, launchdList, error) || !copyHelper(label, bytes, error) ||
        !recordInstallingUser(label, installingUser, error)) {
        return false;
    }
    return paths_.hasSystemd() ? installSystemdJob(label, error)
                               : installDetachedJob(label, launchdList, error);
}

bool HelperInstaller::verify(const std::string& label, const std::string& bytes,
                             const fs::path& bundledHelper, std::string& error) const {
    std::string signature;
    // The signature lies beside the helper, under its full file name plus ".sig". The message from
    // readFile() is replaced, as a missing signature says more than an unreadable file.
    if (!readFile(bundledHelper.string() + ".sig", signature, error)) {
        error = bundledHelper.string() + " is not signed";
        return false;
    }
    CodeSignature signed_;
    if (!CodeSignature::verify(signature, bytes, trustAnchorPem_, signed_, error)) {
        error = bundledHelper.string() + ": " + error;
        return false;
    }
    // A valid signature alone is not enough. The identifier must be the label, or another program
    // signed with the same certificate could be installed under this job, and the leaf's common
    // name must be the expected signer's.
    if (signed_.identifier() != label || signed_.leafCommonName() != signingCN_) {
        error = bundledHelper.string() + " is signed as \"" + signed_.identifier() + "\" by \"" +
                signed_.leafCommonName() + "\", not as the helper \"" + label + "\"";
        return false;
    }
    return true;
}

bool HelperInstaller::copyHelper(const std::string& label, const std::string& bytes,
                                 std::string& error) const {
    // The folder must exist before the file can be written into it. Mode 0755 lets everyone run
    // the helper but only its owner change it.
    if (!makeInstallFolder(paths_.root(), paths_.privilegedHelpersFolder(), 0755, error)) {
        return false;
    }
    if (!writeFileAtomic(paths_.installedHelper(label), bytes, 0755, error)) {
        error = "cannot install " + paths_.installedHelper(label).string() + ": " + error;
        return false;
    }
    return true;
}

bool HelperInstaller::checkLaunchdList(const std::string& label, const std::string& bytes,
                                       std::string& launchdList, std::string& error) const {
    // The list is embedded in the executable itself, so no separate file has to be shipped or
    // matched to the helper.
    const auto section = executableSection(bytes, kLaunchdPlistSection, error);
    if (!section) {
        error = "the helper has no launchd list: " + error;
        return false;
    }
    const auto list = parsePropertyList(*section, error);
    // Each lookup gives null when the one before it found nothing, so a list that did not parse
    // and a missing key both end in the single test below.
    const PropertyListValue* listedLabel = list ? list->find("Label") : nullptr;
    const PropertyListValue* services = list ? list->find("MachServices") : nullptr;
    const PropertyListValue* service = services ? services->find(label) : nullptr;
    // For label "a.b" the list must have Label "a.b" and, under MachServices, a key "a.b" set to
    // true. A key set to false is refused as well.
    if (!listedLabel || listedLabel->text != label || !service || !service->boolean) {
        error = "the helper's launchd list does not name the service " + label;
        return false;
    }
    // Cuts the section at its first NUL, so that padding does not reach the job file. Without a
    // NUL, find() gives npos and the whole section is kept.
    launchdList = section->substr(0, section->find('\0'));
    return true;
}

bool HelperInstaller::recordInstallingUser(const std::string& label, uid_t user,
                                           std::string& error) const {
    const fs::path record = paths_.installingUserFile(label);
    // Uid 1000 is stored as "1000" and a newline, readable by everyone. Installing again
    // overwrites it, so the latest installing user counts.
    return makeInstallFolder(paths_.root(), record.parent_path(), 0755, error) &&
           writeFileAtomic(record, std::to_string(user) + "\n", 0644, error);
}

bool HelperInstaller::installSystemdJob(const std::string& label, std::string& error) const {
    const std::string program = paths_.installedHelper(label).string();
    // Both unit files must be in place before daemon-reload, which is when systemd reads them.
    // After that the stop command knows both names even on a first installation. Only the socket
    // is enabled; the service has no start command here.
    if (!makeInstallFolder(paths_.root(), paths_.socketUnit(label).parent_path(), 0755, error) ||
        !writeFileAtomic(paths_.socketUnit(label),
                         helperSocketUnit(productName_, label, socketPath(label)), 0644, error) ||
        !writeFileAtomic(paths_.serviceUnit(label), helperServiceUnit(productName_, label, program),
                         0644, error)) {
        return false;
    }
    // A running older helper is stopped with its socket, so that systemctl has
    // no live socket to warn about; the next connection starts the new helper.
    return runCommand_({"systemctl", "daemon-reload"}, error) &&
           runCommand_({"systemctl", "stop", label + ".socket", label + ".service"}, error) &&
           runCommand_({"systemctl", "--quiet", "enable", "--now", label + ".socket"}, error);
}

bool HelperInstaller::installDetachedJob(const std::string& label, const std::string& launchdList,
                                         std::string& error) const {
    const fs::path program = paths_.installedHelper(label);
    // Done before the new start, for two reasons: the pid file about to be overwritten is the only
    // record of the old helper, and a socket it still held open would make waitForSocket() succeed
    // too early. The program file has already been replaced by now, which runningDetachedHelper()
    // allows for.
    stopDetachedHelper(paths_.pidFile(label), program);
    // The folders for the job and pid files come first, then the job record, then the start, which
    // writes the pid file itself.
    if (!makeInstallFolder(paths_.root(), paths_.jobFile(label).parent_path(), 0755, error) ||
        !makeInstallFolder(paths_.root(), paths_.pidFile(label).parent_path(), 0755, error) ||
        !writeFileAtomic(paths_.jobFile(label), launchdList, 0644, error) ||
        !startDetachedHelper(program, paths_.helperHome(), helperPassedOn_, paths_.pidFile(label),
                             paths_.outputFile(label), error)) {
        return false;
    }
    // A successful start only means the process was launched; it may still end before it listens.
    if (!waitForSocket(socketPath(label))) {
        error = "the helper did not open " + socketPath(label);
        return false;
    }
    return true;
}
