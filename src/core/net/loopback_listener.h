#pragma once

#include <QString>

#include <expected>
#include <functional>

namespace zarvo {

// Who holds the listening socket that a connection to 127.0.0.1:<port> reaches.
enum class LoopbackListener {
    none,     // nothing listens on the port
    ours,     // every socket listening on the port is a descriptor of this process
    foreign,  // some other process listens on the port
};

// Finds who listens on 127.0.0.1:<port>; fails with a reason when the system's tables cannot be read.
using LoopbackListenerCheck = std::function<std::expected<LoopbackListener, QString>(quint16 port)>;

// Where the listening sockets are looked up: the kernel's socket query (netlink), which walks only
// the listening sockets, or the text tables /proc/net/tcp and /proc/net/tcp6, which walk every
// connection of the system.
enum class ListenerTables { kernelQuery, procFiles };

// The check of this system: the listening sockets of the port that can take a connection to
// 127.0.0.1 (bound to 127.0.0.1 or to any address, over IPv4 or IPv6), matched by inode against
// this process's descriptors in /proc/self/fd. Asks the kernel, and reads the text tables when
// the kernel cannot be asked.
std::expected<LoopbackListener, QString> loopbackListenerOf(quint16 port);
// The same from the given tables only.
std::expected<LoopbackListener, QString> loopbackListenerIn(quint16 port, ListenerTables tables);

}  // namespace zarvo
