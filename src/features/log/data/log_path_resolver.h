#pragma once

#include "core/state/providers.h"

#include <QDir>
#include <QString>

namespace zarvo {

// The two log files in the working folder: "app.log" (the app's) and "box.log" (the core's).
struct LogPathResolver {
    QString directory;

    QString appFile() const { return QDir(directory).filePath(QStringLiteral("app.log")); }
    QString coreFile() const { return QDir(directory).filePath(QStringLiteral("box.log")); }
    bool operator==(const LogPathResolver&) const = default;
    QString toString() const { return QStringLiteral("LogPathResolver(") + directory + QStringLiteral(")"); }

    // Creates the folder when missing and empties (or creates) both files; throws on failure.
    void prepareFiles() const;
};

// Over the working folder of the app directories, which must already have their value.
extern const state::Provider<LogPathResolver> logPathResolverProvider;

}  // namespace zarvo
