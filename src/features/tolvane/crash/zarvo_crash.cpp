#include "features/tolvane/crash/zarvo_crash.h"

#include "core/directories/owner_only.h"
#include "core/logger/logger.h"
#include "core/model/error_object.h"
#include "utils/detached_task.h"
#include "utils/redaction.h"
#include "utils/with_timeout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace zarvo {

namespace {
struct CrashState {
    std::optional<QString> support;
    std::optional<QString> logs;
    QtMessageHandler previousQtHandler = nullptr;
    std::terminate_handler previousTerminate = nullptr;
    bool hooked = false;
    // A report of this process holds the sending copy.
    bool sending = false;
};

CrashState& crashState() {
    static CrashState s;
    return s;
}

const log::Logger& logger() { return log::Logger::bootstrap(); }

QString nowIso() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }

QString supportFile(const char* name) { return QDir(*crashState().support).filePath(QString::fromLatin1(name)); }

void qtHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Critical messages are the toolkit's complaints, not crashes: only a fatal one is recorded.
    if (type == QtFatalMsg) ZarvoCrash::record(QStringLiteral("qt"), message, ZarvoCrash::stackTrace());
    if (auto previous = crashState().previousQtHandler) previous(type, context, message);
}

void terminateHandler() {
    QString text = QStringLiteral("terminate called");
    if (auto e = std::current_exception()) text = ZarvoCrash::describe(e);
    ZarvoCrash::record(QStringLiteral("terminate"), text, ZarvoCrash::stackTrace());
    if (auto previous = crashState().previousTerminate) previous();
    std::abort();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` whole in place of the file; false when that failed (the file is then unchanged).
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(owner_only::kFile)) return false;
    file.write(bytes);
    return file.commit();
}

// Puts a sending copy back in front of the records written since; the copy is removed only once
// its text is in the crash log.
void restoreSendingCopy() {
    const QString copy = supportFile(ZarvoCrash::kSendingLog);
    if (!QFileInfo::exists(copy)) return;
    const QString log = supportFile(ZarvoCrash::kCrashLog);
    if (writeWhole(log, readAll(copy) + readAll(log))) QFile::remove(copy);
}

// The last `lines` lines of `text`.
QString lastLines(const QString& text, int lines) {
    QStringList all = text.split(QLatin1Char('\n'));
    if (!all.isEmpty() && all.last().isEmpty() && text.endsWith(QLatin1Char('\n'))) all.removeLast();
    if (all.size() > lines) all = all.mid(all.size() - lines);
    return all.join(QLatin1Char('\n'));
}

// What one POST gave: the status (0 when none came) or the failure.
struct PostOutcome {
    int status = 0;
    QString error;
};

QCoro::Task<PostOutcome> post(QString endpoint, QByteArray body, ZarvoCrash::SendOptions limits) {
    // A plain client of its own for each endpoint: directly, no redirects, closed when done.
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(endpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager->post(request, body);

    struct Progress {
        int status = 0;
        bool timedOut = false;
    };
    auto progress = std::make_shared<Progress>();
    const QPointer<QNetworkReply> guarded(reply);
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    // Connecting and opening the request, then the response head.
    limit->setInterval(limits.connectLimit + limits.openLimit);
    QObject::connect(limit, &QTimer::timeout, reply, [progress, guarded] {
        progress->timedOut = true;
        if (guarded) guarded->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [limit, limits] { limit->start(limits.headLimit); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [progress, guarded, limit] {
        const auto status = guarded->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        // The head is all a report needs: the body is not waited for.
        progress->status = status.toInt();
        limit->stop();
        QMetaObject::invokeMethod(guarded.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    });
    limit->start();
    if (!reply->isFinished()) {
        auto waiter = qCoro(reply);
        auto finished = waiter.waitForFinished();
        co_await finished;
    }
    limit->stop();
    PostOutcome outcome;
    if (progress->status == 0) {
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) progress->status = status.toInt();
    }
    outcome.status = progress->status;
    if (outcome.status == 0)
        outcome.error = progress->timedOut ? QStringLiteral("timed out") : reply->errorString();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();
    co_return outcome;
}

}  // namespace

void ZarvoCrash::install(const std::optional<QString>& supportDirectory) {
    if (!supportDirectory || supportDirectory->isEmpty()) return;
    crashState().support = supportDirectory;
    reinstallHooks();
    // Work that nobody awaits reports its exceptions like an event handler does.
    setDetachedErrorHandler([](std::exception_ptr error) { onUncaught(error, stackTrace()); });
}

void ZarvoCrash::reinstallHooks() {
    auto& s = crashState();
    if (!s.support) return;
    const QtMessageHandler previousQt = qInstallMessageHandler(qtHandler);
    const std::terminate_handler previousTerminate = std::set_terminate(terminateHandler);
    // Installing twice in a row keeps the chain as it was.
    if (previousQt != qtHandler) s.previousQtHandler = previousQt;
    if (previousTerminate != terminateHandler) s.previousTerminate = previousTerminate;
    s.hooked = true;
}

void ZarvoCrash::onZoneError(const QString& error, const QString& stackTrace) {
    record(QStringLiteral("zone"), error, stackTrace);
}

namespace {
bool ordinary(const ErrorObject& error, int depth) {
    if (depth > 4) return false;
    if (const auto* inner = error.as<std::exception_ptr>()) return ZarvoCrash::isOrdinaryFailure(*inner);
    if (error.isUnexpected())
        if (const auto wrapped = error.unexpectedError()) return ordinary(*wrapped, depth + 1);
    return true;
}
}  // namespace

bool ZarvoCrash::isOrdinaryFailure(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const ErrorObject& e) {
        return ordinary(e, 0);
    } catch (const TimeoutError&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString ZarvoCrash::describe(const std::exception_ptr& error) {
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ErrorObject& e) {
            return e.toString();
        } catch (...) {
        }
    }
    return state::exceptionText(error);
}

void ZarvoCrash::onUncaught(const std::exception_ptr& error, const QString& stackTrace) {
    const QString text = describe(error);
    if (isOrdinaryFailure(error)) {
        logger().warning(QStringLiteral("uncaught failure"), text);
        return;
    }
    onZoneError(text, stackTrace);
}

QString ZarvoCrash::stackTrace() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    if (count <= 1) return QString();
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols) return QString();
    QStringList lines;
    // The first frame is this function.
    for (int i = 1; i < count; ++i) lines << QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void ZarvoCrash::record(const QString& kind, const QString& error, const QString& stackTrace) {
    const auto& dir = crashState().support;
    if (!dir) return;
    (void)owner_only::makeFolder(*dir);
    const QString path = supportFile(kCrashLog);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, owner_only::kFile)) return;
    (void)file.setPermissions(owner_only::kFile);
    const QString entry = QStringLiteral("\n=== ") + kind + QLatin1Char(' ') + nowIso() + QStringLiteral(" ===\n") + error +
                          QLatin1Char('\n') + stackTrace + QLatin1Char('\n');
    file.write(entry.toUtf8());
    file.flush();
    const qint64 size = file.size();
    file.close();
    if (size <= kSizeCap) return;
    const QString text = QString::fromUtf8(readAll(path));
    writeWhole(path, text.right(kKeepCharacters).toUtf8());
}

void ZarvoCrash::mark(const QString& state) {
    const auto& dir = crashState().support;
    if (!dir) return;
    const QString path = supportFile(kMarker);
    if (state.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, owner_only::kFile)) return;
    (void)file.setPermissions(owner_only::kFile);
    file.write((state + QLatin1Char(' ') + nowIso()).toUtf8());
    file.flush();
}

ZarvoCrash::Pending ZarvoCrash::pending() {
    Pending p;
    if (!crashState().support) return p;
    if (!crashState().sending) restoreSendingCopy();
    p.crash = QFileInfo(supportFile(kCrashLog)).size() > 0 || QFileInfo(supportFile(kSendingLog)).size() > 0;
    const QString markerPath = supportFile(kMarker);
    if (QFileInfo::exists(markerPath)) {
        QFile marker(markerPath);
        if (!marker.open(QIODevice::ReadOnly)) throw ErrorObject(QStringLiteral("the session marker cannot be read: ") + marker.errorString());
        p.marker = QString::fromUtf8(marker.readAll()).trimmed();
    }
    return p;
}

QStringList ZarvoCrash::endpoints(const QStringList& candidates, const TolvaneAddressPolicy& policy) {
    static const QString zarvo = QStringLiteral("/zarvo/");
    QStringList out;
    for (const QString& candidate : candidates) {
        const qsizetype at = candidate.indexOf(zarvo);
        if (at < 0) continue;
        const QString endpoint = candidate.left(at) + QStringLiteral("/zarvo/crash");
        // Reports leave only over https, or plain http to the hosts the build names.
        if (!policy.allows(endpoint)) continue;
        tolvane::appendUnique(out, endpoint);
    }
    return out;
}

QString ZarvoCrash::tail(const QString& path, int lines) {
    QFileInfo info(path);
    if (!info.exists()) return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(не прочитать: ") + file.errorString() + QLatin1Char(')');
    // The end of a large log is enough for its last lines.
    constexpr qint64 kWindow = 2 * 1024 * 1024;
    if (file.size() > kWindow) file.seek(file.size() - kWindow);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("(не прочитать: ") + file.errorString() + QLatin1Char(')');
    return lastLines(QString::fromUtf8(bytes), lines);
}

QByteArray ZarvoCrash::reportBody(const QString& app, const QString& note, const QString& session, const QString& crash) {
    const std::optional<QString> dir = crashState().logs ? crashState().logs : crashState().support;
    const auto logTail = [&dir](const char* name, int lines) {
        return dir ? redaction::text(tail(QDir(*dir).filePath(QString::fromLatin1(name)), lines)) : QString();
    };
    const auto utf8 = [](const QString& s) { return s.toStdString(); };
    nlohmann::ordered_json report;
    report["app"] = utf8(app);
    report["platform"] = "linux";
    report["os"] = utf8(QSysInfo::prettyProductName());
    report["locale"] = utf8(QLocale::system().name());
    report["time"] = utf8(nowIso());
    report["note"] = utf8(redaction::text(note));
    report["session"] = utf8(session);
    report["crash"] = utf8(redaction::text(crash));
    report["app_log"] = utf8(logTail("app.log", 250));
    report["box_log"] = utf8(logTail("box.log", 250));
    report["stderr"] = utf8(logTail("stderr.log", 120));
    report["stderr2"] = utf8(logTail("stderr2.log", 120));
    report["logcat"] = "";
    return QByteArray::fromStdString(report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QCoro::Task<bool> ZarvoCrash::send(QString app, QString note, SendOptions options) {
    if (!crashState().support) co_return false;
    const Pending found = pending();
    if (!found.crash && found.marker.isEmpty() && note.isEmpty()) co_return false;
    if (!options.consent) {
        logger().info(QStringLiteral("zarvo crash: report not sent, reports are off"));
        co_return false;
    }
    const auto candidates = options.candidates ? options.candidates() : std::expected<QStringList, QString>(QStringList());
    if (!candidates) throw ErrorObject(candidates.error());
    const QStringList targets = endpoints(*candidates, options.policy);
    if (targets.isEmpty()) co_return false;

    // The records found go to the sending copy; those written while it is under way stay in the
    // crash log. A report of this process that already holds the copy keeps it.
    const bool claimed = !crashState().sending && found.crash;
    if (claimed) {
        crashState().sending = true;
        const QString log = supportFile(kCrashLog);
        if (QFileInfo(log).size() > 0 && !QFile::rename(log, supportFile(kSendingLog))) {
            crashState().sending = false;
            co_return false;
        }
    }
    const QString crashText =
        found.crash ? lastLines(QString::fromUtf8(readAll(supportFile(kSendingLog)) + readAll(supportFile(kCrashLog))), 400)
                    : QString();
    const QByteArray body = reportBody(app, note, found.marker, crashText);

    bool sent = false;
    for (const QString& endpoint : targets) {
        auto posting = post(endpoint, body, options);
        const PostOutcome outcome = co_await posting;
        if (outcome.status == 200) {
            sent = true;
            logger().info(QStringLiteral("zarvo crash: report sent via ") + tolvane::hostAndPort(endpoint));
            break;
        }
        if (outcome.status == 0)
            logger().warning(QStringLiteral("zarvo crash: ") + tolvane::hostAndPort(endpoint) + QStringLiteral(" failed: ") +
                             tolvane::masked(outcome.error, endpoint));
    }
    if (claimed) {
        if (sent)
            QFile::remove(supportFile(kSendingLog));
        else
            restoreSendingCopy();
        crashState().sending = false;
    }
    // A marker written while the report was under way tells of a newer state: it stays.
    if (sent) {
        QFile marker(supportFile(kMarker));
        if (marker.open(QIODevice::ReadOnly) && QString::fromUtf8(marker.readAll()).trimmed() == found.marker) {
            marker.close();
            mark(QString());
        }
    }
    co_return sent;
}

std::optional<QString> ZarvoCrash::supportDirectory() { return crashState().support; }

std::optional<QString> ZarvoCrash::logDirectory() { return crashState().logs; }

void ZarvoCrash::setLogDirectory(const std::optional<QString>& dir) { crashState().logs = dir; }

void ZarvoCrash::reset() {
    auto& s = crashState();
    if (s.hooked) {
        qInstallMessageHandler(s.previousQtHandler);
        std::set_terminate(s.previousTerminate);
        setDetachedErrorHandler({});
    }
    s = CrashState{};
}

}  // namespace zarvo
