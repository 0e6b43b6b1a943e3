/*
 * Launches the namespace program as a child process and learns from its first output line which
 * process to enter. enterPrefix depends on that pid, so start has to succeed first.
 */
#include "tests/support/networkmanager/NetworkManagerInNamespace.h"

#include <chrono>

NetworkManagerInNamespace::NetworkManagerInNamespace(bool withSource) : withSource_(withSource) {}

NetworkManagerInNamespace::~NetworkManagerInNamespace() {
    if (process_) {
        process_->terminate();
    }
}

bool NetworkManagerInNamespace::start(std::string& error) {
    std::vector<std::string> arguments = {folder_.path().string()};
    if (!withSource_) {
        arguments.push_back("--no-source");
    }
    process_ = std::make_unique<ChildProcess>(KAVRIN_NETWORKMANAGER_IN_NAMESPACE, arguments, "/");
    if (!process_->launch(error)) {
        return false;
    }
    if (process_->waitForOutput("\n", std::chrono::seconds(60)) != ChildProcess::Outcome::Found) {
        error = "NetworkManager did not come up: " + process_->output();
        return false;
    }
    const std::string output = process_->output();
    // With "ready 4711" the prefix matches at position 0, substr(6) leaves "4711" and pid_ becomes
    // 4711. Other output is passed on whole in the error.
    if (output.rfind("ready ", 0) != 0) {
        error = "NetworkManager did not come up: " + output;
        return false;
    }
    pid_ = std::stoi(output.substr(6));
    return true;
}

// The caller appends the program and its arguments after the closing "--".
std::vector<std::string> NetworkManagerInNamespace::enterPrefix() const {
    return {"/usr/bin/nsenter", "--target", std::to_string(pid_), "--mount", "--net", "--"};
}
