// The bundle system of macOS: the running app is a bundle, its tools live in the system folders,
// and codesign verifies a bundle and tells its team and identifier.

#ifdef __APPLE__

#include "features/tolvane/update/bundle_installer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zarvo {

namespace {

class MacBundleSystem final : public BundleSystem {
public:
    std::optional<QString> executablePath() const override {
        const QString resolved = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        if (resolved.isEmpty()) return std::nullopt;
        return resolved;
    }

    QString temporaryFolder() const override { return QDir::tempPath(); }

    Tools tools() const override {
        return Tools{QStringLiteral("/usr/bin/hdiutil"), QStringLiteral("/bin/rm"),    QStringLiteral("/bin/mv"),
                     QStringLiteral("/usr/bin/ditto"),   QStringLiteral("/usr/bin/xattr"), QStringLiteral("/bin/sh"),
                     QStringLiteral("/usr/bin/open")};
    }

    QCoro::Task<std::optional<BundleSignature>> verify(QString bundle) override {
        const QString codesign = QStringLiteral("/usr/bin/codesign");
        auto verifying = run(codesign, {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), bundle});
        const ToolResult verified = co_await verifying;
        if (verified.exitCode != 0) co_return std::nullopt;
        // "codesign -dv" describes the signature on its error output, one "Key=value" a line.
        auto describing = run(codesign, {QStringLiteral("-dv"), QStringLiteral("--verbose=2"), bundle});
        const ToolResult described = co_await describing;
        if (described.exitCode != 0) co_return std::nullopt;
        BundleSignature signature;
        for (const QString& line : described.errorOutput.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Identifier="))) signature.identifier = line.mid(11).trimmed();
            if (line.startsWith(QStringLiteral("TeamIdentifier="))) signature.team = line.mid(15).trimmed();
        }
        // An ad-hoc signature has no team.
        if (signature.team == QStringLiteral("not set")) signature.team.clear();
        co_return signature;
    }

    void exit(int code) override { QCoreApplication::exit(code); }
};

}  // namespace

std::shared_ptr<BundleSystem> BundleSystem::native() { return std::make_shared<MacBundleSystem>(); }

}  // namespace zarvo

#endif
