#pragma once

#include <QString>

#include <expected>

namespace zarvo {

// Names the profile folder and each profile's files inside the working directory. It only builds
// paths; nothing here touches the disk. A profile id comes from the database and becomes a file
// name: an id that could name anything outside the folder is refused before a path is built.
class ProfilePathResolver {
public:
    // A path, or the failure "invalid profile id [<id>]".
    using Path = std::expected<QString, QString>;

    explicit ProfilePathResolver(QString workingDir) : _workingDir(std::move(workingDir)) {}

    // The working directory joined with "configs".
    QString directory() const;
    // The profile file: the folder joined with the id followed by ".json".
    Path file(const QString& id) const;
    // The temporary file of an add or update: the id followed by ".tmp" and ".json".
    Path tempFile(const QString& id) const;

    // Whether `name` can name a file inside the profile folder: not empty, not "." or "..", and
    // without path separators or NUL characters.
    static bool isPlainName(const QString& name);
    // The failure of an id that is not a plain name.
    static QString refusal(const QString& id);

private:
    QString _workingDir;
};

}  // namespace zarvo
