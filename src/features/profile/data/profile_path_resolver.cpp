/*
 * Builds paths by joining strings: both file functions put the id through the same name check
 * first and hand back a refused id as an error value, so a caller has to test the result before it
 * uses the path.
 */
#include "features/profile/data/profile_path_resolver.h"

#include <QDir>

namespace zarvo {

QString ProfilePathResolver::directory() const { return QDir(_workingDir).filePath(QStringLiteral("configs")); }

ProfilePathResolver::Path ProfilePathResolver::file(const QString& id) const {
    if (!isPlainName(id)) return std::unexpected(refusal(id));
    return QDir(directory()).filePath(id + QStringLiteral(".json"));
}

ProfilePathResolver::Path ProfilePathResolver::tempFile(const QString& id) const {
    if (!isPlainName(id)) return std::unexpected(refusal(id));
    return QDir(directory()).filePath(id + QStringLiteral(".tmp.json"));
}

bool ProfilePathResolver::isPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // Both separators are refused on every platform, so "a\b" fails on Linux too. Dots matter only
    // as the whole name: "a..b" passes.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
    return true;
}

QString ProfilePathResolver::refusal(const QString& id) { return QStringLiteral("invalid profile id [") + id + QLatin1Char(']'); }

}  // namespace zarvo
