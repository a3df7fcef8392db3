#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

namespace zarvo {

// A semantic version ("1.2.3", "1.2.3-beta.1", "1.2.3+45"), ordered by precedence: the build part
// does not count, a pre-release comes before its release.
struct SemanticVersion {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;
    QString build;

    // None for a text that is not a semantic version.
    static std::optional<SemanticVersion> parse(const QString& text);

    // By precedence only (equal when only the build parts differ).
    std::strong_ordering compare(const SemanticVersion& other) const;
    bool isNewerThan(const SemanticVersion& other) const { return compare(other) > 0; }
};

}  // namespace zarvo
