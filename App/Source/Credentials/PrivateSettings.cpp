/*
 * Creates the settings file where it is missing and sets its mode through the open descriptor,
 * before and after each write that sync() makes.
 */
#include "App/Source/Credentials/PrivateSettings.h"

#include "Platform/Log/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0600;

void protectFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // The umask can narrow the mode given here, and a file that already exists ignores it, hence
    // the fchmod below. A symbolic link in the file's place makes the open fail.
    const int fd =
        open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateMode);
    // A failure is only logged: sync() still writes the settings.
    if (fd < 0 || fchmod(fd, kPrivateMode) != 0) {
        Log::notice("Cannot make the settings file private: %s", std::strerror(errno));
    }
    if (fd >= 0) {
        close(fd);
    }
}

} // namespace

namespace PrivateSettings {

void protect() {
    protectFile(QSettings().fileName());
}

void sync(QSettings& settings) {
    protectFile(settings.fileName());
    settings.sync();
    // A write that could not replace the file atomically made a new one.
    protectFile(settings.fileName());
}

} // namespace PrivateSettings
