#pragma once

#include <optional>
#include <string>
#include <vector>

// The ICMP test hosts (icmp-test-hosts beside this file) as a test sees
// them. A test program's main() calls runInsideTestHosts first: as root it
// starts fresh hosts, runs the same program again inside their client
// namespace and removes the hosts when it ends. Inside, current() tells the
// responder how to answer and reads which requests it saw; elsewhere (no
// root) it gives nothing and the tests skip.
class IcmpTestHosts {
public:
    // The exit status of the run inside, or nothing when this process is the
    // one that runs the tests (inside already, listing tests, or not root).
    static std::optional<int> runInsideTestHosts(int argc, char** argv);
    static IcmpTestHosts* current();

    // Test host addresses: n in 1..249.
    static std::string address(int n);
    static std::string address6(int n);
    static constexpr char kDualStackName[] = "dual.kavrin.test";  // 10.79.1.250, fd79:1::250
    static constexpr char kIPv6OnlyName[] = "v6only.kavrin.test"; // fd79:1::251
    static constexpr char kUnresolvableName[] = "nowhere.kavrin.test";

    // The client namespace's net.ipv4.ping_group_range: kEveryGroup lets
    // every program use datagram sockets, kNoGroup none (the kernel default).
    static constexpr char kEveryGroup[] = "0 2147483647";
    static constexpr char kNoGroup[] = "1 0";
    void setPingGroupRange(const std::string& range);

    // How `address` answers from now on: "delay MS", "never", "wrongseq MS"
    // or "twice MS" (see the responder).
    void answer(const std::string& address, const std::string& behaviour);
    struct Request {
        int sequence = 0;
        int timeToLive = 0;
        bool payloadOfSevens = false;
    };
    // The requests that reached `address`, in order.
    std::vector<Request> requestsTo(const std::string& address) const;
    std::size_t requestCount() const;
    // How long the responder held its answer to request `sequence` of
    // `address`, from the kernel's receipt to the send, in milliseconds.
    std::optional<double> heldMilliseconds(const std::string& address, int sequence) const;

private:
    explicit IcmpTestHosts(std::string stateDir);
    void writeTable() const;

    std::string stateDir_;
    std::vector<std::pair<std::string, std::string>> table_;
};
