#pragma once

#include <QString>

#include <optional>

namespace zarvo {

// A profile link found in a text: the subscription URL and a name (possibly empty, always clean:
// `cleanProfileName`).
struct ProfileLink {
    QString name;
    QString url;

    bool operator==(const ProfileLink&) const = default;
    QString toString() const { return QStringLiteral("ProfileLink(name: %1, url: %2)").arg(name, url); }
};

// A profile name that came from outside (a link's "name", a subscription's title header) as it may
// be stored, shown and logged: every control character (line breaks, tabs, escapes) as one space,
// the characters that reorder text (bidirectional marks, embeddings, overrides and isolates)
// removed, trimmed, and cut to `kMaxProfileNameLength` characters.
inline constexpr qsizetype kMaxProfileNameLength = 200;
QString cleanProfileName(const QString& name);

// Recognises pasted profile links and builds share links. Never throws: what it cannot read gives
// no result (or the empty text).
class LinkParser {
public:
    // `simple`, else `deep`.
    static std::optional<ProfileLink> parse(const QString& text);
    // A plain web URL; the name is its "name" query parameter.
    static std::optional<ProfileLink> simple(const QString& text);
    // The application's own "tavrik" links (a "url" parameter, or the whole URL after the host with
    // the fragment as name) and the "url" parameter of the client schemes v2ray, v2rayn, v2rayng,
    // clash, clashmeta and sing-box.
    static std::optional<ProfileLink> deep(const QString& text);
    // The subscription URL with `name` as its fragment, its query always written (a bare "?" when it
    // has none) and its port kept. User information is never carried into a share link. The empty
    // text when the URL cannot be read.
    static QString generateSubShareLink(const QString& url, const QString& name);
};

}  // namespace zarvo
