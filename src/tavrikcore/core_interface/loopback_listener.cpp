#include "tavrikcore/core_interface/loopback_listener.h"

#include <QFile>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>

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

}  // namespace

std::expected<LoopbackListener, QString> loopbackListenerOf(quint16 port) {
    QSet<QByteArray> listeners;
    if (!collectListeners(QStringLiteral("/proc/net/tcp"), false, port, listeners))
        return std::unexpected(QStringLiteral("the table of listening sockets cannot be read"));
    // A system without IPv6 has no second table.
    if (QFile::exists(QStringLiteral("/proc/net/tcp6")) &&
        !collectListeners(QStringLiteral("/proc/net/tcp6"), true, port, listeners))
        return std::unexpected(QStringLiteral("the table of listening IPv6 sockets cannot be read"));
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
