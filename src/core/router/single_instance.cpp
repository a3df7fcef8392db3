#include "core/router/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace zarvo {

namespace {
// A link is one line; anything longer than this is not a link.
constexpr qint64 kMaxLinkBytes = 64 * 1024;
}  // namespace

QString SingleInstanceChannel::serverName(const QString& suffix) {
    const QByteArray user = QByteArray::number(qulonglong(::getuid())) + suffix.toUtf8();
    return QStringLiteral("zarvo-") +
           QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16));
}

SingleInstanceChannel::SingleInstanceChannel(QString name, QObject* parent) : QObject(parent), _name(std::move(name)) {}

SingleInstanceChannel::~SingleInstanceChannel() = default;

bool SingleInstanceChannel::handOver(const QString& name, const QString& link, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // Wait for the app to close the socket, so the link has been read before this process exits.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstanceChannel::listen() {
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_name)) {
        // A socket left behind by a process that died: nobody answered, so it is stale.
        QLocalServer::removeServer(_name);
        if (!_server->listen(_name)) return false;
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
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
