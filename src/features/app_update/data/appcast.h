#pragma once

// The update feed in the appcast format: an RSS channel whose items are releases, each with its
// version and a download link for a platform.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

namespace zarvo {

struct AppcastItem {
    QString title;
    // The version shown to users ("sparkle:shortVersionString"), else the build version
    // ("sparkle:version"), from the item or its enclosure.
    QString version;
    // The enclosure's address, else the item's link.
    QUrl link;
    // The enclosure's "sparkle:os" ("macos", "windows", "linux"); empty for every platform.
    QString os;

    bool operator==(const AppcastItem&) const = default;
};

class Appcast {
public:
    // The items of a feed; a document that is not well-formed XML is an error.
    static std::expected<QList<AppcastItem>, QString> parse(const QByteArray& xml);

    // The newest item for the platform `os` whose version is a semantic version newer than
    // `running`; none when there is no such item.
    static std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& running,
                                                   const QString& os);

    // This platform's name in feeds.
    static QString currentOs();
};

}  // namespace zarvo
