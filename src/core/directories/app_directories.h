#pragma once

#include "core/state/providers.h"

#include <QString>

namespace zarvo {

// The folders the platform gives the app. Tests override `platformFoldersProvider` to redirect
// every path into a temporary folder.
struct PlatformFolders {
    QString applicationSupport;  // profile files, logs, rule file, key files
    QString library;             // the database
    QString temporary;

    // On Linux: the XDG data folder of the app (for example ~/.local/share/Zarvo) for both the
    // application-support and library folders, and the system's temporary folder.
    static PlatformFolders fromSystem();
    // All three under one root (tests).
    static PlatformFolders under(const QString& root);
    bool operator==(const PlatformFolders&) const = default;
};

extern const state::Provider<PlatformFolders> platformFoldersProvider;

// The folders the app works in: `baseDir` and `workingDir` are the application-support folder,
// `tempDir` the temporary folder.
struct AppDirectories {
    QString baseDir;
    QString tempDir;
    QString workingDir;

    bool operator==(const AppDirectories&) const = default;
    QString toString() const;

    // Makes the record and creates the base folder when missing, 0700 (an existing one is closed to
    // others with everything in it); throws when it cannot.
    static AppDirectories create(const PlatformFolders& folders);
    // The library folder, where the database file lives; created when missing, 0700 like the base.
    static QString getDatabaseDirectory(const PlatformFolders& folders);
};

extern const state::FutureProvider<AppDirectories> appDirectoriesProvider;

}  // namespace zarvo
