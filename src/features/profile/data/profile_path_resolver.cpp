#include "features/profile/data/profile_path_resolver.h"

#include <QDir>

namespace zarvo {

QString ProfilePathResolver::directory() const { return QDir(_workingDir).filePath(QStringLiteral("configs")); }

QString ProfilePathResolver::file(const QString& name) const {
    return QDir(directory()).filePath(name + QStringLiteral(".json"));
}

QString ProfilePathResolver::tempFile(const QString& name) const { return file(name + QStringLiteral(".tmp")); }

bool ProfilePathResolver::isPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
    return true;
}

}  // namespace zarvo
