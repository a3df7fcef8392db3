#include "core/router/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {
// A link is one line; anything longer than this is not a link.
constexpr qint64 kMaxLinkBytes = 64 * 1024;

// A folder that is this user's and open to nobody else (not a link to one).
bool isPrivateFolder(const QString& path) {
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// `path` made (0700) or tightened to 0700 when it is this user's own folder; false when it belongs
// to someone else, is a link, or cannot be made private.
bool ownPrivateFolder(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info{};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
    return (info.st_mode & 077) == 0 || ::chmod(encoded.constData(), 0700) == 0;
}

// The user's runtime folder, else "zarvo-<uid>" in the temporary folder, else (when another user
// took that name first) "zarvo-<uid>" in the user's own cache folder; each made or tightened to
// 0700 when it is the user's own. Empty when none can be had.
QString privateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime;
    const QString folderName = QStringLiteral("/zarvo-") + QString::number(::getuid());
    const QString temporary = QDir::tempPath() + folderName;
    if (ownPrivateFolder(temporary)) return temporary;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) return {};
    const QString own = cache + folderName;
    return ownPrivateFolder(own) ? own : QString();
}

bool isSameUser(const SingleInstanceChannel::PeerOwner& peerOwner, qintptr descriptor) {
    const std::optional<uid_t> owner = peerOwner(descriptor);
    return owner && *owner == ::getuid();
}
}  // namespace

QString SingleInstanceChannel::serverName(const QString& suffix) {
    const QString folder = privateFolder();
    if (folder.isEmpty()) return {};
    QString name = QStringLiteral("/zarvo-") + QString::number(::getuid());
    if (!suffix.isEmpty())
        name += QLatin1Char('-') +
                QString::fromLatin1(QCryptographicHash::hash(suffix.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return folder + name + QStringLiteral(".socket");
}

std::optional<uid_t> SingleInstanceChannel::socketPeerOwner(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

SingleInstanceChannel::SingleInstanceChannel(QString name, QObject* parent, PeerOwner peerOwner)
    : QObject(parent), _name(std::move(name)), _peerOwner(std::move(peerOwner)) {}

SingleInstanceChannel::~SingleInstanceChannel() = default;

SingleInstanceChannel::HandOver SingleInstanceChannel::handOver(const QString& name, const QString& link, int timeoutMs,
                                                                const PeerOwner& peerOwner) {
    if (name.isEmpty()) return HandOver::nobodyListens;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return HandOver::nobodyListens;
    if (!isSameUser(peerOwner, socket.socketDescriptor())) {
        socket.abort();
        return HandOver::foreignListener;
    }
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return HandOver::nobodyListens;
    // Wait for the app to close the socket, so the link has been read before this process exits.
    socket.waitForDisconnected(timeoutMs);
    return HandOver::delivered;
}

bool SingleInstanceChannel::listen() {
    if (_name.isEmpty()) return false;
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_name)) {
        // A socket left behind by a process that died: nobody answered, so it is stale.
        QLocalServer::removeServer(_name);
        if (!_server->listen(_name)) return false;
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            if (!isSameUser(_peerOwner, socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket = QPointer<QLocalSocket>(socket)] {
                if (!socket) return;
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxLinkBytes) socket->disconnectFromServer();
                    return;
                }
                const QString link = QString::fromUtf8(socket->readLine(kMaxLinkBytes)).trimmed();
                socket->disconnectFromServer();
                emit activationRequested();
                if (!link.isEmpty()) emit linkReceived(link);
            });
        }
    });
    return true;
}

}  // namespace zarvo
