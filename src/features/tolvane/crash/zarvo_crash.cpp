#include "features/tolvane/crash/zarvo_crash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <exception>

namespace zarvo {

namespace {
struct CrashState {
    std::optional<QString> support;
    std::optional<QString> logs;
    QtMessageHandler previousQtHandler = nullptr;
    std::terminate_handler previousTerminate = nullptr;
};

CrashState& crashState() {
    static CrashState s;
    return s;
}

QString nowIso() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }

void qtHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) ZarvoCrash::record(QStringLiteral("qt"), message, QString());
    if (auto previous = crashState().previousQtHandler) previous(type, context, message);
}

void terminateHandler() {
    QString text = QStringLiteral("terminate called");
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = QString::fromUtf8(ex.what());
        } catch (...) {
            text = QStringLiteral("unknown exception");
        }
    }
    ZarvoCrash::record(QStringLiteral("terminate"), text, QString());
    if (auto previous = crashState().previousTerminate) previous();
    std::abort();
}
}  // namespace

void ZarvoCrash::install(const std::optional<QString>& supportDirectory) {
    if (!supportDirectory || supportDirectory->isEmpty()) return;
    crashState().support = supportDirectory;
    crashState().previousQtHandler = qInstallMessageHandler(qtHandler);
    crashState().previousTerminate = std::set_terminate(terminateHandler);
}

void ZarvoCrash::onZoneError(const QString& error, const QString& stackTrace) {
    record(QStringLiteral("zone"), error, stackTrace);
}

void ZarvoCrash::record(const QString& kind, const QString& error, const QString& stackTrace) {
    const auto& dir = crashState().support;
    if (!dir) return;
    QDir().mkpath(*dir);
    const QString path = QDir(*dir).filePath(QStringLiteral("zarvo_crash.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString entry = QStringLiteral("\n=== ") + kind + QLatin1Char(' ') +
                          QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral(" ===\n") + error +
                          QLatin1Char('\n') + stackTrace + QLatin1Char('\n');
    file.write(entry.toUtf8());
    file.flush();
    const qint64 size = file.size();
    file.close();
    if (size <= kSizeCap) return;
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QSaveFile trimmed(path);
    if (!trimmed.open(QIODevice::WriteOnly)) return;
    trimmed.write(text.right(kKeepCharacters).toUtf8());
    trimmed.commit();
}

void ZarvoCrash::mark(const QString& state) {
    const auto& dir = crashState().support;
    if (!dir) return;
    const QString path = QDir(*dir).filePath(QStringLiteral("zarvo_session.txt"));
    if (state.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write((state + QLatin1Char(' ') + nowIso()).toUtf8());
    file.flush();
}

ZarvoCrash::Pending ZarvoCrash::pending() {
    Pending p;
    const auto& dir = crashState().support;
    if (!dir) return p;
    p.crash = QFileInfo(QDir(*dir).filePath(QStringLiteral("zarvo_crash.log"))).size() > 0;
    QFile marker(QDir(*dir).filePath(QStringLiteral("zarvo_session.txt")));
    if (marker.open(QIODevice::ReadOnly)) p.marker = QString::fromUtf8(marker.readAll()).trimmed();
    return p;
}

std::optional<QString> ZarvoCrash::supportDirectory() { return crashState().support; }

std::optional<QString> ZarvoCrash::logDirectory() { return crashState().logs; }

void ZarvoCrash::setLogDirectory(const std::optional<QString>& dir) { crashState().logs = dir; }

void ZarvoCrash::reset() {
    auto& s = crashState();
    if (s.support) {
        qInstallMessageHandler(s.previousQtHandler);
        std::set_terminate(s.previousTerminate);
    }
    s = CrashState{};
}

}  // namespace zarvo
