#pragma once

class QSettings;

// The user's settings file holds the user name and VPN login: only its owner
// may read it, however the umask stands.
namespace PrivateSettings {

// Makes the settings file 0600, creating it empty when missing, so that the
// next write (which keeps the mode of the file it replaces) is private too.
void protect();

// Writes `settings` out and leaves the file 0600.
void sync(QSettings& settings);

} // namespace PrivateSettings
