#include "core/net/loopback_listener.h"

#include <QFile>
#include <QSet>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zarvo {

namespace {

constexpr auto kListenState = "0A";

// The kernel prints an address as its 32-bit words in the machine's byte order, each as 8 hex digits.
QByteArray procHex(const void* address, size_t size) {
    QByteArray text;
    for (size_t offset = 0; offset < size; offset += 4) {
        quint32 word = 0;
        std::memcpy(&word, static_cast<const char*>(address) + offset, 4);
        text += QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
    }
    return text;
}

// The local addresses whose listener takes a connection to 127.0.0.1, as the table prints them.
QSet<QByteArray> reachingAddresses(bool v6) {
    if (!v6) {
        const in_addr loopback{htonl(INADDR_LOOPBACK)};
        const in_addr any{htonl(INADDR_ANY)};
        return {procHex(&loopback, sizeof loopback), procHex(&any, sizeof any)};
    }
    in6_addr mapped{};
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped);
    const in6_addr any = in6addr_any;
    return {procHex(&mapped, sizeof mapped), procHex(&any, sizeof any)};
}

// Adds the inodes of the sockets listening on `port` at a reaching address; false when the
// table cannot be read.
bool collectListeners(const QString& table, bool v6, quint16 port, QSet<QByteArray>& inodes) {
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QSet<QByteArray> addresses = reachingAddresses(v6);
    const QByteArray portHex = QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    file.readLine();  // the heading
    while (!file.atEnd()) {
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields[3] != kListenState) continue;
        const qsizetype colon = fields[1].indexOf(':');
        if (colon < 0 || fields[1].mid(colon + 1).toUpper() != portHex) continue;
        if (addresses.contains(fields[1].left(colon).toUpper())) inodes.insert(fields[9]);
    }
    return true;
}

// The kernel's socket query: the listening TCP sockets of one address family. Only the table of
// listening sockets is walked (the text tables walk every connection of the system, which takes
// milliseconds on a busy machine). Answers come only from the kernel.
class ListeningSocketQuery {
public:
    ListeningSocketQuery() : _fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~ListeningSocketQuery() {
        if (_fd >= 0) ::close(_fd);
    }
    ListeningSocketQuery(const ListeningSocketQuery&) = delete;
    ListeningSocketQuery& operator=(const ListeningSocketQuery&) = delete;

    // Adds the inodes of the sockets of `family` listening on `port` at a reaching address; false
    // when the kernel cannot be asked.
    bool collect(int family, quint16 port, QSet<QByteArray>& inodes) {
        if (_fd < 0) return false;
        struct {
            nlmsghdr header;
            inet_diag_req_v2 request;
        } ask{};
        ask.header.nlmsg_len = sizeof ask;
        ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        ask.header.nlmsg_seq = ++_sequence;
        ask.request.sdiag_family = static_cast<__u8>(family);
        ask.request.sdiag_protocol = IPPROTO_TCP;
        ask.request.idiag_states = 1U << TCP_LISTEN;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(_fd, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) != sizeof ask)
            return false;

        alignas(nlmsghdr) char buffer[16384];
        for (;;) {
            sockaddr_nl sender{};
            socklen_t senderLength = sizeof sender;
            const ssize_t received =
                ::recvfrom(_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
            if (received < 0 && errno == EINTR) continue;
            if (received <= 0) return false;
            if (sender.nl_pid != 0) continue;  // not the kernel's
            int left = static_cast<int>(received);
            for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, left);
                 message = NLMSG_NEXT(message, left)) {
                if (message->nlmsg_seq != _sequence) continue;
                if (message->nlmsg_type == NLMSG_DONE) return true;
                if (message->nlmsg_type == NLMSG_ERROR) return false;
                if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                    message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                    continue;
                const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
                if (socket->idiag_state != TCP_LISTEN || ntohs(socket->id.idiag_sport) != port) continue;
                if (reaches(family, socket->id.idiag_src)) inodes.insert(QByteArray::number(socket->idiag_inode));
            }
        }
    }

private:
    // Whether a socket bound to `address` takes a connection to 127.0.0.1: bound to it or to any
    // address, over IPv4 or (as a mapped address) IPv6.
    static bool reaches(int family, const __be32 (&address)[4]) {
        if (family == AF_INET) return address[0] == htonl(INADDR_LOOPBACK) || address[0] == htonl(INADDR_ANY);
        in6_addr bound{};
        std::memcpy(&bound, address, sizeof bound);
        in6_addr mapped{};
        inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped);
        return std::memcmp(&bound, &mapped, sizeof bound) == 0 || std::memcmp(&bound, &in6addr_any, sizeof bound) == 0;
    }

    int _fd;
    __u32 _sequence = 0;
};

// The inodes of the listening sockets that reach 127.0.0.1:<port>, or the reason they cannot be found.
std::expected<QSet<QByteArray>, QString> listenersOf(quint16 port, ListenerTables tables) {
    QSet<QByteArray> listeners;
    if (tables == ListenerTables::kernelQuery) {
        ListeningSocketQuery query;
        if (!query.collect(AF_INET, port, listeners))
            return std::unexpected(QStringLiteral("the kernel cannot be asked for the listening sockets"));
        // A system without IPv6 answers for IPv4 only.
        if (!query.collect(AF_INET6, port, listeners) && QFile::exists(QStringLiteral("/proc/net/tcp6")))
            return std::unexpected(QStringLiteral("the kernel cannot be asked for the listening IPv6 sockets"));
        return listeners;
    }
    if (!collectListeners(QStringLiteral("/proc/net/tcp"), false, port, listeners))
        return std::unexpected(QStringLiteral("the table of listening sockets cannot be read"));
    // A system without IPv6 has no second table.
    if (QFile::exists(QStringLiteral("/proc/net/tcp6")) &&
        !collectListeners(QStringLiteral("/proc/net/tcp6"), true, port, listeners))
        return std::unexpected(QStringLiteral("the table of listening IPv6 sockets cannot be read"));
    return listeners;
}

}  // namespace

std::expected<LoopbackListener, QString> loopbackListenerOf(quint16 port) {
    // The kernel's query, or the text tables where it cannot be asked (a kernel without it, or a
    // sandbox that forbids it).
    if (const auto quick = loopbackListenerIn(port, ListenerTables::kernelQuery)) return quick;
    return loopbackListenerIn(port, ListenerTables::procFiles);
}

std::expected<LoopbackListener, QString> loopbackListenerIn(quint16 port, ListenerTables tables) {
    const auto found = listenersOf(port, tables);
    if (!found) return std::unexpected(found.error());
    const QSet<QByteArray>& listeners = *found;
    if (listeners.isEmpty()) return LoopbackListener::none;

    QSet<QByteArray> own;
    std::error_code failure;
    std::filesystem::directory_iterator descriptors("/proc/self/fd", failure);
    if (failure) return std::unexpected(QStringLiteral("this process's descriptors cannot be read"));
    for (const auto& entry : descriptors) {
        std::error_code unreadable;  // a descriptor closed meanwhile
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
        if (!unreadable && target.starts_with("socket:[") && target.ends_with(']'))
            own.insert(QByteArray::fromStdString(target.substr(8, target.size() - 9)));
    }
    for (const QByteArray& inode : std::as_const(listeners))
        if (!own.contains(inode)) return LoopbackListener::foreign;
    return LoopbackListener::ours;
}

}  // namespace zarvo
