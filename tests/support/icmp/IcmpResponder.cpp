// kavrin-icmp-responder TABLE LOG: answers ICMP echo requests (IPv4 and IPv6)
// on raw sockets, in a namespace where the kernel's own answers are off,
// each address as the table tells. The table is read again whenever it
// changes; one line per address:
//   ADDRESS delay MS      answer after MS milliseconds (fractions allowed)
//   ADDRESS never         no answer
//   ADDRESS wrongseq MS   a reply with a wrong sequence number at once, the
//                         right one after MS
//   ADDRESS twice MS      the right reply twice, after MS
// Addresses not listed get no answer. Every request is appended to LOG as
// "ADDRESS SEQUENCE TTL PAYLOAD" before it is answered, PAYLOAD being "7s"
// for 56 bytes of 7 and "other" otherwise; every answer to LOG.answers as
// "ADDRESS SEQUENCE HELD", HELD being the milliseconds from the kernel's
// receipt of the request to the answer's send, so that a test can tell the
// responder's own lateness on a busy machine from the client's.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The defaults are what an unlisted address gets: lookup returns a fresh Behaviour, and its kind
// "never" means silence.
struct Behaviour {
    std::string kind = "never";
    double delayMs = 0;
};

// One answer waiting for its send time. The ends are already swapped: `to` is the client that
// asked and `from` the address it pinged, while `icmp` holds the ICMP message without an IP
// header.
struct Reply {
    std::chrono::system_clock::time_point receivedAt;
    int family;
    std::vector<unsigned char> icmp;
    sockaddr_storage to;
    sockaddr_storage from;
};

// Keeps the parsed table in memory and checks the file on each lookup, so a change takes effect
// with the next request; answers already scheduled keep the behaviour they were given.
class Table {
public:
    explicit Table(std::string path) : path_(std::move(path)) {}

    Behaviour lookup(const std::string& address) {
        reloadIfChanged();
        const auto found = entries_.find(address);
        return found == entries_.end() ? Behaviour{} : found->second;
    }

private:
    void reloadIfChanged() {
        struct stat info {};
        // While the file cannot be examined, the entries read before stay in force.
        if (stat(path_.c_str(), &info) != 0) {
            return;
        }
        // The inode is compared as well as the time, because two tables renamed into place within
        // one tick of the file clock may carry the same modification time.
        if (info.st_mtim.tv_sec == seen_.tv_sec && info.st_mtim.tv_nsec == seen_.tv_nsec &&
            info.st_ino == inode_) {
            return;
        }
        // These values were taken before the file is opened. If it is replaced in between, the
        // newer text is read now and the next lookup still sees a difference and reads it again,
        // so the change is not missed.
        seen_ = info.st_mtim;
        inode_ = info.st_ino;
        // Cleared first, so that an address dropped from the file goes back to no answer.
        entries_.clear();
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string address;
            Behaviour behaviour;
            if (words >> address >> behaviour.kind) {
                words >> behaviour.delayMs;
                entries_[address] = behaviour;
            }
        }
    }

    std::string path_;
    timespec seen_{};
    ino_t inode_ = 0;
    std::map<std::string, Behaviour> entries_;
};

std::string textOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    } else {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                  sizeof text);
    }
    return text;
}

// Computes the Internet checksum over big-endian 16-bit words and stores its complement. The field
// itself has to be zero during the sum, or the old checksum would be counted in.
void setChecksum(std::vector<unsigned char>& icmp) {
    icmp[2] = icmp[3] = 0;
    unsigned long sum = 0;
    for (size_t i = 0; i + 1 < icmp.size(); i += 2) {
        sum += static_cast<unsigned long>(icmp[i] << 8 | icmp[i + 1]);
    }
    // An odd last byte counts as the high half of a word padded with zero: 0x07 adds 0x0700.
    if (icmp.size() % 2 != 0) {
        sum += static_cast<unsigned long>(icmp.back() << 8);
    }
    // Folds the carries back into the low 16 bits: a sum of 0x2ddf0 becomes 0xddf0 + 2 = 0xddf2,
    // whose complement 0x220d is stored as 0x22, 0x0d.
    while (sum >> 16 != 0) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    icmp[2] = static_cast<unsigned char>(~sum >> 8);
    icmp[3] = static_cast<unsigned char>(~sum & 0xff);
}

// Names the source address in a control message; left to itself the kernel would choose one by
// route, and the reply could come from an address other than the one pinged. A failed send is
// reported on stderr and that answer is dropped.
void send(int fd, const Reply& reply) {
    iovec vector{const_cast<unsigned char*>(reply.icmp.data()), reply.icmp.size()};
    // Sized for in6_pktinfo, the larger of the two structures; each branch sets msg_controllen to
    // the part it really uses.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_storage*>(&reply.to);
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    cmsghdr* header = reinterpret_cast<cmsghdr*>(control);
    if (reply.family == AF_INET) {
        message.msg_namelen = sizeof(sockaddr_in);
        message.msg_controllen = CMSG_SPACE(sizeof(in_pktinfo));
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // On sending, ipi_spec_dst is the source address; the interface index left at zero lets
        // routing pick the interface.
        info.ipi_spec_dst = reinterpret_cast<const sockaddr_in&>(reply.from).sin_addr;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    } else {
        message.msg_namelen = sizeof(sockaddr_in6);
        message.msg_controllen = CMSG_SPACE(sizeof(in6_pktinfo));
        header->cmsg_level = IPPROTO_IPV6;
        header->cmsg_type = IPV6_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
        in6_pktinfo info{};
        info.ipi6_addr = reinterpret_cast<const sockaddr_in6&>(reply.from).sin6_addr;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    if (sendmsg(fd, &message, 0) < 0) {
        std::fprintf(stderr, "responder: send to %s: %s\n", textOf(reply.to).c_str(),
                     std::strerror(errno));
    }
}

class Responder {
public:
    Responder(Table& table, std::FILE* log, std::FILE* answers)
        : table_(table), log_(log), answers_(answers) {}

    // Reads one request from `fd` and schedules its answers.
    void receive(int fd, int family) {
        unsigned char buffer[1500];
        iovec vector{buffer, sizeof buffer};
        alignas(cmsghdr) char control[256];
        sockaddr_storage from{};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // Does not block even if the readiness reported by the poll has gone by now, since a
        // blocked read would hold up the answers that are pending.
        const ssize_t size = recvmsg(fd, &message, MSG_DONTWAIT);
        if (size <= 0) {
            return;
        }
        Reply reply;
        reply.receivedAt = std::chrono::system_clock::now();
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
            if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(h), sizeof stamp);
                reply.receivedAt = std::chrono::system_clock::time_point(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(stamp.tv_sec) +
                        std::chrono::nanoseconds(stamp.tv_nsec)));
            }
        }
        reply.family = family;
        reply.to = from;
        size_t offset = 0;
        int ttl = -1;
        // An IPv4 raw socket delivers the IP header too. Its length is the low half of the first
        // byte in 4-byte units, so 0x45 gives 5 * 4 = 20; byte 8 is the TTL and bytes 16 to 19 are
        // the address that was pinged.
        if (family == AF_INET) {
            ttl = buffer[8];
            offset = static_cast<size_t>(buffer[0] & 0x0f) * 4;
            auto& local = reinterpret_cast<sockaddr_in&>(reply.from);
            local.sin_family = AF_INET;
            std::memcpy(&local.sin_addr, buffer + 16, 4);
        } else {
            // An IPv6 raw socket delivers the ICMPv6 message without the IP header, so `offset`
            // stays 0 and the pinged address comes from the IPV6_PKTINFO control message that
            // main() switches on.
            auto& local = reinterpret_cast<sockaddr_in6&>(reply.from);
            local.sin6_family = AF_INET6;
            for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
                if (h->cmsg_level == IPPROTO_IPV6 && h->cmsg_type == IPV6_PKTINFO) {
                    in6_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(h), sizeof info);
                    local.sin6_addr = info.ipi6_addr;
                }
                if (h->cmsg_level == IPPROTO_IPV6 && h->cmsg_type == IPV6_HOPLIMIT) {
                    std::memcpy(&ttl, CMSG_DATA(h), sizeof ttl);
                }
            }
        }
        // Echo request is type 8 in ICMP and 128 in ICMPv6. The sockets also receive other ICMP
        // messages, which are dropped here together with anything too short for the 8-byte echo
        // header.
        const unsigned char requestType = family == AF_INET ? 8 : 128;
        if (static_cast<size_t>(size) < offset + 8 || buffer[offset] != requestType) {
            return;
        }
        // The identifier, sequence number and payload go back unchanged, as an echo reply
        // requires; the type becomes 0 or 129.
        reply.icmp.assign(buffer + offset, buffer + size);
        reply.icmp[0] = family == AF_INET ? 0 : 129;
        const std::string address = textOf(reply.from);
        // The sequence number is big-endian: bytes 0x01 0x02 make 258.
        const unsigned sequence = static_cast<unsigned>(reply.icmp[6] << 8 | reply.icmp[7]);
        const bool sevens = reply.icmp.size() == 8 + 56 &&
                            std::all_of(reply.icmp.begin() + 8, reply.icmp.end(),
                                        [](unsigned char byte) { return byte == 7; });
        std::fprintf(log_, "%s %u %d %s\n", address.c_str(), sequence, ttl,
                     sevens ? "7s" : "other");
        // Flushed before the answer is scheduled; a line left in the stdio buffer would be
        // invisible to a test that already has its reply.
        std::fflush(log_);
        schedule(table_.lookup(address), reply);
    }

    // Microseconds until the earliest pending answer, 0 if it is overdue and -1 if there is none,
    // which main() turns into a wait without limit. Rounded up, so that an answer due in 0.4
    // microseconds gives 1 and the loop does not spin on zero waits.
    int microsecondsToNext() const {
        if (pending_.empty()) {
            return -1;
        }
        const auto wait = pending_.begin()->first - Clock::now();
        return std::max(
            0, static_cast<int>(std::chrono::ceil<std::chrono::microseconds>(wait).count()));
    }

    // Sends what is due, earliest first. The clock is read again on each round, so an answer that
    // falls due during the sending goes out in the same call.
    void sendDue(int v4, int v6) {
        while (!pending_.empty() && pending_.begin()->first <= Clock::now()) {
            // Copied, because the erase destroys the entry.
            const Reply reply = pending_.begin()->second;
            pending_.erase(pending_.begin());
            // Logged before the answer leaves, so a test that has its reply
            // always finds the line.
            const double held = std::chrono::duration<double, std::milli>(
                                    std::chrono::system_clock::now() - reply.receivedAt)
                                    .count();
            // The sequence logged is that of the answer: with "wrongseq", request 5 leaves a line
            // for 6 and then one for 5, and "twice" leaves two lines for the same number.
            std::fprintf(answers_, "%s %u %.3f\n", textOf(reply.from).c_str(),
                         static_cast<unsigned>(reply.icmp[6] << 8 | reply.icmp[7]), held);
            std::fflush(answers_);
            send(reply.family == AF_INET ? v4 : v6, reply);
        }
    }

private:
    // Queues the answers without sending them; sendDue does that later. Any kind other than
    // "never", "wrongseq" and "twice" gives one right answer after the delay, which is how "delay"
    // itself works.
    void schedule(const Behaviour& behaviour, Reply reply) {
        const auto now = Clock::now();
        const auto due = now + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double, std::milli>(behaviour.delayMs));
        if (behaviour.kind == "never") {
            return;
        }
        // For ICMPv6 raw sockets the kernel fills in the checksum, which also covers the IP
        // addresses, so it is computed here for IPv4 alone.
        if (reply.family == AF_INET) {
            setChecksum(reply.icmp);
        }
        if (behaviour.kind == "wrongseq") {
            Reply wrong = reply;
            // Changes the low byte without a carry: 5 becomes 6 and 0x00ff becomes 0x0000, so the
            // number differs in each case. The IPv4 checksum covers it and has to be computed
            // again.
            wrong.icmp[7] = static_cast<unsigned char>(wrong.icmp[7] + 1);
            if (wrong.family == AF_INET) {
                setChecksum(wrong.icmp);
            }
            // With a delay of 0 both answers share one due time; a multimap keeps equal keys in
            // insertion order, so the wrong one still leaves first.
            pending_.emplace(now, wrong);
        }
        pending_.emplace(due, reply);
        if (behaviour.kind == "twice") {
            pending_.emplace(due, reply);
        }
    }

    Table& table_;
    std::FILE* log_;
    std::FILE* answers_;
    // Ordered by due time, so begin() is the next answer to send; a multimap because several
    // answers may share one time.
    std::multimap<Clock::time_point, Reply> pending_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE LOG\n", argv[0]);
        return 2;
    }
    const int v4 = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    const int v6 = socket(AF_INET6, SOCK_RAW, IPPROTO_ICMPV6);
    const int on = 1;
    if (v4 < 0 || v6 < 0 || setsockopt(v6, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on) != 0) {
        std::perror("responder: raw sockets");
        return 1;
    }
    std::FILE* log = std::fopen(argv[2], "a");
    std::FILE* answers = std::fopen((std::string(argv[2]) + ".answers").c_str(), "a");
    if (log == nullptr || answers == nullptr) {
        std::perror("responder: log");
        return 1;
    }
    Table table(argv[1]);
    Responder responder(table, log, answers);
    // Printed once the sockets and logs are open, so a parent reading stdout can tell when
    // requests will be seen. The flush matters when stdout is a pipe.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        pollfd fds[2] = {{v4, POLLIN, 0}, {v6, POLLIN, 0}};
        const int waitUs = responder.microsecondsToNext();
        // ppoll takes a timespec and so allows waits finer than a millisecond: 1500000
        // microseconds become 1 s and 500000000 ns.
        timespec timeout{waitUs / 1000000, (waitUs % 1000000) * 1000L};
        // An interrupted wait is not an error: `revents` is still 0 from the initializer, so
        // nothing is read and the loop goes on to the due answers.
        if (ppoll(fds, 2, waitUs < 0 ? nullptr : &timeout, nullptr) < 0 && errno != EINTR) {
            std::perror("responder: poll");
            return 1;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            responder.receive(v4, AF_INET);
        }
        if ((fds[1].revents & POLLIN) != 0) {
            responder.receive(v6, AF_INET6);
        }
        // At most one request per socket is read before this, so a burst of requests cannot keep
        // due answers waiting; the next ppoll returns at once for what is still unread.
        responder.sendDue(v4, v6);
    }
}
