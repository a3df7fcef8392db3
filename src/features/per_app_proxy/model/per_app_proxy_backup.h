#pragma once

// The backup of the user's per-app choices and the body of a shared departure from the automatic
// list, with their JSON forms.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>

namespace zarvo {

// The packages the user ticked (`selected`) and refused (`deselected`) in one list.
struct PerAppProxyBackupMode {
    QStringList selected;
    QStringList deselected;

    bool operator==(const PerAppProxyBackupMode&) const = default;
    // "PerAppProxyBackupMode(selected: [a, b], deselected: [])"
    QString toString() const;
};

// The user's choices in both lists.
struct PerAppProxyBackup {
    PerAppProxyBackupMode include;
    PerAppProxyBackupMode exclude;

    bool operator==(const PerAppProxyBackup&) const = default;
    // "PerAppProxyBackup(include: …, exclude: …)"
    QString toString() const;

    // The backup document: keys "include", "exclude", inside each "selected", "deselected",
    // indented by two spaces.
    QString toDocument() const;
    // Reads a document strictly: it must be a JSON object; a present "include" or "exclude" must
    // be an object, a present "selected" or "deselected" an array of texts. A missing or null key
    // reads as empty. Anything else gives the reason.
    static std::expected<PerAppProxyBackup, QString> fromDocument(const QString& text);

    // The backup file: the document encoded once more as one JSON string, in UTF-8.
    QByteArray toFileContent() const;
    // Reads a backup file: UTF-8 holding one JSON string whose value is a document.
    static std::expected<PerAppProxyBackup, QString> fromFileContent(const QByteArray& bytes);
};

// The body of a shared departure from the automatic list: {"addedPkgs": [...], "removedPkgs": [...]}
// indented by two spaces.
QString sharingBody(const QStringList& added, const QStringList& removed);

}  // namespace zarvo
