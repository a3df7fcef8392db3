#pragma once

#include <QString>

namespace zarvo {

// Names the profile folder and each profile's files inside the working directory. It only builds
// paths; nothing here touches the disk.
class ProfilePathResolver {
public:
    explicit ProfilePathResolver(QString workingDir) : _workingDir(std::move(workingDir)) {}

    // The working directory joined with "configs".
    QString directory() const;
    // The profile file: the folder joined with the name followed by ".json".
    QString file(const QString& name) const;
    // The temporary file of an add or update: the name followed by ".tmp" and ".json".
    QString tempFile(const QString& name) const;

    // Whether `name` can name a file inside the profile folder: not empty, not "." or "..", and
    // without path separators or NUL characters.
    static bool isPlainName(const QString& name);

private:
    QString _workingDir;
};

}  // namespace zarvo
