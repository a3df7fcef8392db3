/*
 * Turns an update feed into a list of releases and picks the one to offer. The XML is read once as
 * a stream: the values of the open item collect in locals, and the item joins the list when its
 * end tag arrives. Choosing is a separate step that filters by platform and by semantic version,
 * so a version text that cannot be ordered passes the reading and is dropped only there. Nothing
 * is kept between calls.
 */
#include "features/app_update/data/appcast.h"

#include "features/app_update/model/semantic_version.h"
#include "utils/json_depth.h"

#include <QXmlStreamReader>

namespace zarvo {

namespace {

// The feed's own attributes and elements ("sparkle:version") live in the format's namespace: they
// are matched by their local name in any declared namespace, or by the usual prefix alone.
QString feedAttribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name && (!a.namespaceUri().isEmpty() || a.qualifiedName().startsWith(u"sparkle:")))
            return a.value().toString();
    // An absent attribute and an empty one give the same empty text, and the callers treat both as
    // not given.
    return {};
}

bool isFeedElement(const QXmlStreamReader& xml, QStringView name) {
    return xml.name() == name && (!xml.namespaceUri().isEmpty() || xml.qualifiedName().startsWith(u"sparkle:"));
}

}  // namespace

std::expected<QList<AppcastItem>, QString> Appcast::parse(const QByteArray& document) {
    QXmlStreamReader xml(document);
    QList<AppcastItem> items;
    std::optional<AppcastItem> item;
    QString shortVersion;
    QString buildVersion;
    // Elements open around the current token: a feed is held to the nesting bound of every
    // document from outside.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // The depth rises before the branches below, so an element outside an item, which takes
        // the `continue`, is counted too and its end tag balances it.
        if (xml.isStartElement() && ++depth > kMaxJsonDepth)
            return std::unexpected(QStringLiteral("the feed ") + QString::fromStdString(jsonTooDeepText()));
        if (xml.isStartElement()) {
            if (xml.name() == u"item" && xml.namespaceUri().isEmpty()) {
                item = AppcastItem{};
                // Without the clearing, an item that names no version would take over the one of
                // the item before it.
                shortVersion.clear();
                buildVersion.clear();
            } else if (!item) {
                continue;
            } else if (xml.name() == u"title" && xml.namespaceUri().isEmpty()) {
                // readElementText() leaves the reader on the element's end tag. A child element
                // inside the text is an error, which ends the loop and fails the whole feed.
                item->title = xml.readElementText().trimmed();
            } else if (xml.name() == u"link" && xml.namespaceUri().isEmpty()) {
                // The first link wins and cannot replace an enclosure's address, while an
                // enclosure's "url" replaces a link, so the result is the same whichever of the
                // two comes first.
                if (item->link.isEmpty()) item->link = QUrl(xml.readElementText().trimmed());
            } else if (isFeedElement(xml, u"shortVersionString")) {
                shortVersion = xml.readElementText().trimmed();
            } else if (isFeedElement(xml, u"version")) {
                buildVersion = xml.readElementText().trimmed();
            } else if (xml.name() == u"enclosure") {
                const auto attributes = xml.attributes();
                if (const QString url = attributes.value(QStringLiteral("url")).toString(); !url.isEmpty())
                    item->link = QUrl(url);
                if (const QString v = feedAttribute(attributes, u"shortVersionString"); !v.isEmpty())
                    shortVersion = v;
                if (const QString v = feedAttribute(attributes, u"version"); !v.isEmpty()) buildVersion = v;
                item->os = feedAttribute(attributes, u"os").toLower();
            }
        } else if (xml.isEndElement() && xml.name() == u"item" && item) {
            // With "2.1.0" and build "310" the version is "2.1.0"; with the build alone it is
            // "310", which newestUpdate() skips because it lacks the three parts.
            item->version = shortVersion.isEmpty() ? buildVersion : shortVersion;
            items.append(*item);
            item.reset();
        }
        // A text read above ends on its element's end, as a closing tag does.
        if (xml.isEndElement()) --depth;
    }
    // atEnd() is also true after an error, so this check must come before the items are returned;
    // those read up to the error are dropped.
    if (xml.hasError()) return std::unexpected(xml.errorString());
    return items;
}

std::optional<AppcastItem> Appcast::newestUpdate(const QList<AppcastItem>& items, const QString& running, const QString& os) {
    const auto current = SemanticVersion::parse(running);
    if (!current) return std::nullopt;
    std::optional<AppcastItem> best;
    std::optional<SemanticVersion> bestVersion;
    for (const AppcastItem& item : items) {
        // The comparison is exact and parse() lower-cases the feed's value, so `os` must be given
        // in lower case.
        if (!item.os.isEmpty() && item.os != os) continue;
        const auto version = SemanticVersion::parse(item.version);
        if (!version || !version->isNewerThan(*current)) continue;
        // On equal precedence the earlier item stays: of "1.2.3+45" followed by "1.2.3+46" the
        // first is returned.
        if (bestVersion && !version->isNewerThan(*bestVersion)) continue;
        best = item;
        bestVersion = version;
    }
    return best;
}

QString Appcast::currentOs() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

}  // namespace zarvo
