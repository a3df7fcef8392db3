/*
 * Opens URIs and shares files through a replaceable platform object, and turns failures into a
 * false result with a log line. The coroutines fetch the platform from one process-wide slot at
 * the moment of use, so a replacement takes effect from the next call. URIs pass through the
 * redaction rules before they reach a log line.
 */
#include "utils/uri_utils.h"

#include "core/logger/logger.h"
#include "utils/redaction.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace zarvo {

namespace {

const log::Logger& uriLogger() {
    static const log::Logger logger(QStringLiteral("UriUtils"), log::Category::infrastructure);
    return logger;
}

// Returned by reference so that `setPlatform` can replace the pointer in place; the desktop
// platform is made on first use.
std::shared_ptr<UriPlatform>& platformSlot() {
    static std::shared_ptr<UriPlatform> slot = std::make_shared<DesktopUriPlatform>();
    return slot;
}

QString shown(const QUrl& uri) { return QLatin1Char('[') + UriUtils::redactForLog(uri) + QLatin1Char(']'); }

}  // namespace

bool DesktopUriPlatform::canLaunch(const QUrl& uri) { return uri.isValid() && !uri.scheme().isEmpty(); }

bool DesktopUriPlatform::launch(const QUrl& uri) { return QDesktopServices::openUrl(uri); }

QString DesktopUriPlatform::shareFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) return QStringLiteral("unavailable");
    // `absolutePath` leaves out the file name, so for "/tmp/a/x.txt" the folder "/tmp/a" is
    // opened.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())) ? QStringLiteral("success")
                                                                               : QStringLiteral("unavailable");
}

// The URI is taken by value so that the coroutine owns it. An exception from the platform ends in
// the catch block and does not reach the awaiting caller.
QCoro::Task<bool> UriUtils::tryLaunch(QUrl uri) {
    try {
        uriLogger().debug(QStringLiteral("launching ") + shown(uri));
        if (!platform().canLaunch(uri)) {
            uriLogger().warning(QStringLiteral("can't launch ") + shown(uri));
            co_return false;
        }
        co_return platform().launch(uri);
    } catch (...) {
        uriLogger().warning(QStringLiteral("error launching ") + shown(uri), std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> UriUtils::tryShareFile(QUrl uri) {
    try {
        uriLogger().debug(QStringLiteral("sharing ") + shown(uri));
        // A URI without the file scheme, such as a bare "/tmp/x.txt", gives its path component
        // instead.
        const QString path = uri.isLocalFile() ? uri.toLocalFile() : uri.path();
        const QString result = platform().shareFile(path);
        uriLogger().debug(QStringLiteral("share result: ") + result);
        co_return result == QStringLiteral("success");
    } catch (...) {
        uriLogger().warning(QStringLiteral("error sharing file ") + shown(uri), std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> UriUtils::tryShareOrLaunchFile(QUrl uri) { return tryShareFile(std::move(uri)); }

QString UriUtils::redactForLog(const QUrl& url) { return redaction::address(url); }

QString UriUtils::redactForLog(const QString& url) { return redactForLog(QUrl(url.trimmed())); }

void UriUtils::setPlatform(std::shared_ptr<UriPlatform> platform) {
    // Null brings the desktop platform back, so the slot is not left empty and `platform` can
    // dereference it.
    platformSlot() = platform ? std::move(platform) : std::make_shared<DesktopUriPlatform>();
}

UriPlatform& UriUtils::platform() { return *platformSlot(); }

}  // namespace zarvo
