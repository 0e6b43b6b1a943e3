#pragma once

#include "Platform/Icmp/IcmpPacket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

// One non-blocking ICMP socket connected to one peer, so that it only hears
// that peer. An unprivileged program uses a datagram ("ping") socket, which
// net.ipv4.ping_group_range allows by group; when the kernel refuses it, a
// raw socket serves a process that holds CAP_NET_RAW. Received packets carry
// the kernel's time of receipt, so a busy event loop does not lengthen a
// measured round trip.
class IcmpSocket {
public:
    enum class Kind { Datagram, Raw };
    using Clock = std::chrono::system_clock; // the clock of the kernel's time stamps

    struct Packet {
        std::vector<std::uint8_t> bytes;
        Clock::time_point receivedAt;
    };
    enum class ReadResult { Packet, NothingWaiting, Failed };

    // The socket, or nothing with the reason in `error`; a refusal names the
    // setting that would allow it.
    static std::unique_ptr<IcmpSocket> open(const sockaddr_storage& peer, std::string& error);
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    int descriptor() const { return fd_; }
    Kind kind() const { return kind_; }
    icmppacket::Family family() const { return family_; }
    // The identifier that this socket's requests and replies carry: the
    // kernel's choice for a datagram socket, a random one for a raw socket.
    std::uint16_t identifier() const { return identifier_; }

    // 0, or the errno of the failed send.
    int send(const std::vector<std::uint8_t>& bytes);
    // On Failed, `error` holds the errno.
    ReadResult receive(Packet& packet, int& error);
    // Whether received bytes start with the IP header (IPv4 raw sockets).
    bool deliversIpHeader() const;

private:
    IcmpSocket(int fd, Kind kind, icmppacket::Family family);

    int fd_;
    Kind kind_;
    icmppacket::Family family_;
    std::uint16_t identifier_ = 0;
};
