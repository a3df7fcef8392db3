#pragma once

// Replacing the running app bundle with the bundle of a downloaded disk image. The steps are
// written once here, over `BundleSystem`: what the operating system offers (its tools, by absolute
// path, the verification of a bundle's code signature, the detached relaunch and the exit). Only
// Apple systems have an implementation that replaces anything; elsewhere the running program is
// never a bundle and the update page opens instead.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace zarvo {

// Who signed a bundle whose code signature verified: the developer team (empty for an ad-hoc or
// unsigned build) and the bundle identifier.
struct BundleSignature {
    QString team;
    QString identifier;
};

// What a finished tool gave.
struct ToolResult {
    int exitCode = -1;
    QString errorOutput;
};

class BundleSystem {
public:
    virtual ~BundleSystem() = default;

    // The absolute paths of the tools the install runs.
    struct Tools {
        QString hdiutil;
        QString rm;
        QString mv;
        QString ditto;
        QString xattr;
        QString shell;
        QString open;
    };

    // The resolved path of the running executable; none where the app never replaces itself.
    virtual std::optional<QString> executablePath() const = 0;
    virtual QString temporaryFolder() const = 0;
    virtual Tools tools() const = 0;
    // Runs `program` (an absolute path) with `arguments` and waits for it; a program that does not
    // start gives exit code -1 with the reason as its error output.
    virtual QCoro::Task<ToolResult> run(QString program, QStringList arguments);
    // Starts `program` so that it outlives this process; whether it started.
    virtual bool startDetached(QString program, QStringList arguments);
    // The signature of a whole bundle as the system's verification sees it; none when it does not
    // verify.
    virtual QCoro::Task<std::optional<BundleSignature>> verify(QString bundle) = 0;
    // Ends the process with `code`.
    virtual void exit(int code) = 0;

    // The implementation of the system the app was built for.
    static std::shared_ptr<BundleSystem> native();
};

// A failed step of the replacement, with the text the user is shown. `oldBundle` is set when the
// old bundle could not be put back and stays at that path.
class BundleInstallError : public std::runtime_error {
public:
    explicit BundleInstallError(const QString& message, std::optional<QString> oldBundle = std::nullopt)
        : std::runtime_error(message.toStdString()), oldBundle(std::move(oldBundle)) {}
    std::optional<QString> oldBundle;
};

// The bundle that holds `executable` (three levels up: "<bundle>/Contents/MacOS/<name>").
QString bundleOfExecutable(const QString& executable);

// Whether `bundle` may be replaced in place: an ".app" folder that is not on a mounted volume.
bool isReplaceableBundle(const QString& bundle);

// Mounts `image`, checks its bundle against the running one, swaps it in for `bundle` and starts
// the detached relaunch. Throws BundleInstallError on any failure, after putting the old bundle
// back when it had been moved and detaching the image; the private mount folder is removed in
// every case once the image is detached.
QCoro::Task<> replaceBundle(std::shared_ptr<BundleSystem> system, QString bundle, QString image, QString version);

}  // namespace zarvo
