#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

// What UriUtils asks of the desktop.
class UriPlatform {
public:
    virtual ~UriPlatform() = default;
    // Whether some application can open the URI.
    virtual bool canLaunch(const QUrl& uri) = 0;
    // Opens the URI in an outside application; whether that worked.
    virtual bool launch(const QUrl& uri) = 0;
    // Offers the file through the share facility and gives its raw result ("success" when shared).
    virtual QString shareFile(const QString& path) = 0;
};

// The desktop's own handlers. There is no share sheet on Linux desktops: sharing a file shows it
// in the file manager (its folder opens), which reports "success", or "unavailable" when no file
// manager opened.
class DesktopUriPlatform final : public UriPlatform {
public:
    bool canLaunch(const QUrl& uri) override;
    bool launch(const QUrl& uri) override;
    QString shareFile(const QString& path) override;
};

// Opening URIs, sharing files, and writing URLs into log lines.
class UriUtils {
public:
    // Opens the URI in its outside application; false (after a log line) when it cannot.
    static QCoro::Task<bool> tryLaunch(QUrl uri);
    // Offers the file at the URI's path; true only when the share facility reports success.
    static QCoro::Task<bool> tryShareFile(QUrl uri);
    // On the desktop, the same as tryShareFile.
    static QCoro::Task<bool> tryShareOrLaunchFile(QUrl uri);

    // A URL as it may appear in a log line: `redaction::address` (user information, path tokens,
    // query values and whole share links masked). Text that is not a URL gives "***".
    static QString redactForLog(const QUrl& url);
    static QString redactForLog(const QString& url);

    // The platform in use (DesktopUriPlatform unless replaced; tests set their own).
    static void setPlatform(std::shared_ptr<UriPlatform> platform);
    static UriPlatform& platform();
};

}  // namespace zarvo
