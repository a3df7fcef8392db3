// Outside Apple systems the app is never an app bundle: nothing is replaced in place, and the
// update opens the release page instead.

#ifndef __APPLE__

#include "features/tolvane/update/bundle_installer.h"

#include <QCoreApplication>
#include <QDir>

namespace zarvo {

namespace {

class NoBundleSystem final : public BundleSystem {
public:
    std::optional<QString> executablePath() const override { return std::nullopt; }
    QString temporaryFolder() const override { return QDir::tempPath(); }
    Tools tools() const override { return Tools{}; }
    QCoro::Task<ToolResult> run(QString, QStringList) override { co_return ToolResult{-1, QStringLiteral("not supported")}; }
    bool startDetached(QString, QStringList) override { return false; }
    QCoro::Task<std::optional<BundleSignature>> verify(QString) override { co_return std::nullopt; }
    void exit(int code) override { QCoreApplication::exit(code); }
};

}  // namespace

std::shared_ptr<BundleSystem> BundleSystem::native() { return std::make_shared<NoBundleSystem>(); }

}  // namespace zarvo

#endif
