#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

class QLocalServer;

namespace zarvo {

// One running app per user: the first process listens on a local socket in a folder that only its
// user can reach; a later process hands its link (possibly empty) to it and exits. Both sides check
// that the process at the other end runs as the same user, so a link never goes to, or comes
// from, another user's program.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    // The user that runs the process at the other end of a connected local socket, if known.
    using PeerOwner = std::function<std::optional<uid_t>(qintptr descriptor)>;

    enum class HandOver {
        delivered,        // the running app took the link
        nobodyListens,    // no app answered: this process is the first
        foreignListener,  // the listener runs as another user and was given nothing
    };

    // The socket path of the current user's app (or of `suffix`, for tests): in $XDG_RUNTIME_DIR
    // when it is the user's private folder, else in a private "zarvo-<uid>" folder of the system's
    // temporary folder, else (another user made that one first) in one of the user's cache folder;
    // the socket's name carries the user id. Empty when no private folder can be had: the app then
    // runs without the channel.
    static QString serverName(const QString& suffix = {});

    // The peer's user, read from the socket's credentials (SO_PEERCRED).
    static std::optional<uid_t> socketPeerOwner(qintptr descriptor);

    explicit SingleInstanceChannel(QString name, QObject* parent = nullptr, PeerOwner peerOwner = socketPeerOwner);
    ~SingleInstanceChannel() override;

    // Hands `link` to a running app of this user.
    static HandOver handOver(const QString& name, const QString& link, int timeoutMs = 2000,
                             const PeerOwner& peerOwner = socketPeerOwner);
    // Starts listening; false when the socket cannot be made. Connections of other users are
    // closed unread.
    bool listen();

signals:
    // A later process started with `link` (empty when it had none).
    void linkReceived(const QString& link);
    // A later process was started: the window should come forward.
    void activationRequested();

private:
    QString _name;
    PeerOwner _peerOwner;
    QLocalServer* _server = nullptr;
};

}  // namespace zarvo
