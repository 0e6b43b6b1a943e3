#pragma once

#include "tests/support/files/TestFolder.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// Debian's real polkitd on a private system bus of its own (a dbus-daemon),
// reading the action files and the one rules text given instead of the
// system's: its folders are mounted over polkitd's fixed ones in a mount
// namespace of its own. Everything lives in a fresh folder below `parent`
// and ends with the object. Needs root.
class PrivatePolkit {
public:
    static bool available();

    PrivatePolkit(const std::filesystem::path& parent,
                  const std::vector<std::filesystem::path>& actionFiles, const std::string& rules);
    ~PrivatePolkit();
    PrivatePolkit(const PrivatePolkit&) = delete;
    PrivatePolkit& operator=(const PrivatePolkit&) = delete;

    // Starts the bus and polkitd and waits until polkitd owns its name; false
    // with `error` set when either does not come up.
    bool start(std::string& error);
    // Starts only the bus, on which polkit is started on demand by running
    // `program` (one that fails, to stand for a polkitd that cannot start).
    bool startOnlyTheBus(const std::string& program, std::string& error);
    // DBUS_SYSTEM_BUS_ADDRESS for the processes that ask this polkitd.
    const std::string& busAddress() const { return address_; }

private:
    bool startBus(const std::string& extraConfiguration, std::string& error);
    bool ownsItsName() const;

    TestFolder folder_;
    std::string address_;
    pid_t bus_ = -1;
    pid_t polkitd_ = -1;
};
