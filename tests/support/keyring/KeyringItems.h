#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// The application's items in the Secret Service that run-with-keyring.sh
// starts, reached with libsecret's blocking calls as another client of the
// service would: what the tests read here is what the keyring holds.
namespace KeyringItems {

std::optional<std::string> read(const std::string& account);
bool write(const std::string& account, const std::string& secret);

// Stops the process that serves the name on the bus (SIGSTOP) for its
// lifetime, or until resumed, so that it answers nothing while the calls sent
// to it wait.
class StoppedService {
public:
    StoppedService();
    ~StoppedService();
    StoppedService(const StoppedService&) = delete;
    StoppedService& operator=(const StoppedService&) = delete;

    bool stopped() const { return stopped_; }
    void resume();

private:
    pid_t pid_ = 0;
    bool stopped_ = false;
};

} // namespace KeyringItems
