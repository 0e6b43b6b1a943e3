/*
 * Opens an ICMP echo socket to one fixed peer, then sends and receives whole messages on it
 * without blocking. Opening tries a datagram socket, turns to a raw one only when permission is
 * refused, sets the options, connects, and settles the identifier last. A step that fails yields a
 * null pointer and a text for the user, while sending and receiving hand back errno values
 * instead.
 */
#include "Platform/Icmp/IcmpSocket.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <random>
#include <unistd.h>

namespace {

// The bounds stay text because they are only shown. A missing file or a missing second number
// gives "unreadable".
std::string pingGroupRange() {
    std::ifstream in("/proc/sys/net/ipv4/ping_group_range");
    std::string low;
    std::string high;
    in >> low >> high;
    return in ? low + " " + high : "unreadable";
}

std::string refusal() {
    return "ICMP echo is not permitted: a datagram socket needs the group " +
           std::to_string(getegid()) + " within net.ipv4.ping_group_range (now " +
           pingGroupRange() + "), a raw socket needs CAP_NET_RAW";
}

// The caller passes errno by value, since building the string may itself change it.
std::string failure(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error) + " (" + std::to_string(error) + ")";
}

// Whatever is not AF_INET counts as IPv6 here, just as in open().
socklen_t lengthOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

// Raw sockets hear every ICMP message of the host: let only echo replies in.
bool filterEchoReplies(int fd, icmppacket::Family family) {
    if (family == icmppacket::Family::IPv4) {
        icmp_filter filter{};
        // A set bit blocks its message type. ICMP_ECHOREPLY is 0, so the mask 0xFFFFFFFE lets type
        // 0 alone through.
        filter.data = ~(1U << ICMP_ECHOREPLY);
        return setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
    }
    icmp6_filter filter{};
    // Blocking everything has to come first; in the other order it would wipe out the pass for
    // echo replies.
    ICMP6_FILTER_SETBLOCKALL(&filter);
    ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
    return setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) == 0;
}

bool setTimeToLive(int fd, icmppacket::Family family) {
    const int ttl = icmppacket::kTimeToLive;
    return family == icmppacket::Family::IPv4
               ? setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) == 0
               : setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl) == 0;
}

} // namespace

std::unique_ptr<IcmpSocket> IcmpSocket::open(const sockaddr_storage& peer, std::string& error) {
    const auto family =
        peer.ss_family == AF_INET ? icmppacket::Family::IPv4 : icmppacket::Family::IPv6;
    const int protocol = family == icmppacket::Family::IPv4 ? IPPROTO_ICMP : IPPROTO_ICMPV6;
    Kind kind = Kind::Datagram;
    int fd = socket(peer.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    // Other errors, such as an unsupported address family, skip the raw attempt and reach the
    // general message below with errno untouched.
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        kind = Kind::Raw;
        fd = socket(peer.ss_family, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
        if (fd < 0 && (errno == EACCES || errno == EPERM)) {
            error = refusal();
            return nullptr;
        }
    }
    if (fd < 0) {
        error = failure("Failed to open an ICMP socket", errno);
        return nullptr;
    }
    // From here on the object owns the descriptor, so each early return below closes it. The error
    // text is built before that close can change errno.
    std::unique_ptr<IcmpSocket> opened(new IcmpSocket(fd, kind, family));
    const int on = 1;
    // The chain stops at the first call that fails, so errno belongs to that call.
    if (!setTimeToLive(fd, family) ||
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0 ||
        (kind == Kind::Raw && !filterEchoReplies(fd, family))) {
        error = failure("Failed to set up the ICMP socket", errno);
        return nullptr;
    }
    // Connecting sends nothing to the peer; it fixes the address, which is why send() passes none.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), lengthOf(peer)) != 0) {
        error = failure("Failed to address the ICMP socket", errno);
        return nullptr;
    }
    // On a datagram ICMP socket the local port field holds the identifier. It is read after
    // connect(), which makes the kernel pick one if none is bound yet.
    if (kind == Kind::Datagram) {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            error = failure("Failed to read the ICMP identifier", errno);
            return nullptr;
        }
        const in_port_t port = local.ss_family == AF_INET
                                   ? reinterpret_cast<const sockaddr_in&>(local).sin_port
                                   : reinterpret_cast<const sockaddr_in6&>(local).sin6_port;
        opened->identifier_ = ntohs(port);
    } else {
        // Keeps the low 16 bits. A raw socket also hears this peer's replies to other programs on
        // the host, and the identifier is what tells them apart.
        opened->identifier_ = static_cast<std::uint16_t>(std::random_device{}());
    }
    return opened;
}

IcmpSocket::IcmpSocket(int fd, Kind kind, icmppacket::Family family)
    : fd_(fd), kind_(kind), family_(family) {}

IcmpSocket::~IcmpSocket() {
    close(fd_);
}

bool IcmpSocket::deliversIpHeader() const {
    return kind_ == Kind::Raw && family_ == icmppacket::Family::IPv4;
}

// Returns 0 only when the whole message went out. A short send sets no errno, so EMSGSIZE reports
// it.
int IcmpSocket::send(const std::vector<std::uint8_t>& bytes) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
        return errno;
    }
    return static_cast<std::size_t>(sent) == bytes.size() ? 0 : EMSGSIZE;
}

IcmpSocket::ReadResult IcmpSocket::receive(Packet& packet, int& error) {
    // Restores the full size, because an earlier read into the same packet shrank the vector to
    // what had arrived. A longer message is cut to this size.
    packet.bytes.resize(1500);
    iovec vector{packet.bytes.data(), packet.bytes.size()};
    // The CMSG macros read this buffer as cmsghdr structures, so it needs their alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t received = recvmsg(fd_, &message, 0);
    if (received < 0) {
        // A read broken off by a signal also counts as nothing waiting; a message that arrives
        // stays queued for a later call.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return ReadResult::NothingWaiting;
        }
        error = errno;
        return ReadResult::Failed;
    }
    packet.bytes.resize(static_cast<std::size_t>(received));
    // Stands in for the kernel's stamp when no such control message is found below.
    packet.receivedAt = Clock::now();
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            // Copied out rather than read through a cast, as CMSG_DATA does not promise alignment
            // for a timespec.
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            // Seconds and nanoseconds join into one time since the epoch: 5 and 250000000 give
            // 5.25 s, rounded down to the clock's own tick.
            packet.receivedAt = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
                std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
        }
    }
    return ReadResult::Packet;
}
