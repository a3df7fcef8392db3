#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace zarvo {

// One running app per user: the first process listens on a local socket that only its user may
// open; a later process hands its link (possibly empty) to it and exits.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    // The socket name of the current user's app (or of `suffix`, for tests).
    static QString serverName(const QString& suffix = {});

    explicit SingleInstanceChannel(QString name, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // Hands `link` to a running app; false when none answers.
    static bool handOver(const QString& name, const QString& link, int timeoutMs = 2000);
    // Starts listening; false when the socket cannot be made.
    bool listen();

signals:
    // A later process started with `link` (empty when it had none).
    void linkReceived(const QString& link);
    // A later process was started: the window should come forward.
    void activationRequested();

private:
    QString _name;
    QLocalServer* _server = nullptr;
};

}  // namespace zarvo
