#include "features/profile/data/subscription_headers.h"

#include "features/profile/data/profile_parser.h"
#include "utils/base64.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zarvo::subscription_headers {

namespace {

constexpr int headerLineLimit = 10;
// The range of dates the app keeps: 100,000,000 days either side of the epoch.
constexpr qint64 maxExpireSeconds = 8'640'000'000'000LL;

// A whole number with an optional sign.
std::optional<qint64> readInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// An integer, else the whole part (towards zero) of a decimal number, else none.
std::optional<qint64> readNumber(const QString& text) {
    if (auto integer = readInteger(text)) return integer;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    if (whole >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (whole <= -9.2e18) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

// The first `headerLineLimit` lines of `bytes` with their line breaks (all of it when it has fewer).
QByteArrayView firstLines(QByteArrayView bytes) {
    qsizetype end = 0;
    for (int n = 0; n < headerLineLimit && end >= 0; ++n) {
        end = bytes.indexOf('\n', end);
        if (end >= 0) ++end;
    }
    return end < 0 ? bytes : bytes.first(end);
}

// The text of the lines that may carry headers when `bytes` are strict Base64 of UTF-8 text (as
// `safeDecodeBase64` decides): of a large subscription only those lines become a string.
std::optional<QString> decodedHeaderText(const std::optional<QByteArray>& bytes) {
    if (!bytes || !bytes->isValidUtf8()) return std::nullopt;
    return decodeUtf8Strict(firstLines(*bytes).toByteArray());
}

// The text whose first lines may carry headers: the content as it is (lines are counted from its
// very start, blank ones included), or the text it encodes in Base64 when that is UTF-8 text (here
// also with white space around the encoded form).
QString headerText(const QString& content) {
    auto decoded = decodedHeaderText(decodeBase64Strict(content.trimmed()));
    return decoded ? std::move(*decoded) : content;
}

bool asciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

ProfileHeaders headersOfText(const QString& decoded) {
    static const QRegularExpression marker(QStringLiteral("^#|//"));
    ProfileHeaders headers = ProfileHeaders::object();
    qsizetype start = 0;
    for (int n = 0; n < headerLineLimit && start <= decoded.size(); ++n) {
        qsizetype end = decoded.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = decoded.size();
        const QStringView line = QStringView(decoded).mid(start, end - start);
        start = end + 1;
        if (!line.startsWith(u'#') && !line.startsWith(u"//")) continue;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        QString name = line.left(colon).toString();
        const auto match = marker.match(name);
        if (match.hasMatch()) name.remove(match.capturedStart(), match.capturedLength());
        name = name.trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed().toString();
        headers[name.toStdString()] = value.toStdString();
    }
    return headers;
}

}  // namespace

ProfileHeaders fromContent(const QString& content) { return headersOfText(headerText(content)); }

ProfileHeaders fromContentBytes(QByteArrayView bytes) {
    qsizetype first = 0;
    qsizetype end = bytes.size();
    while (first < end && asciiSpace(bytes[first])) ++first;
    while (end > first && asciiSpace(bytes[end - 1])) --end;
    // Ends in ASCII other than white space: the text's own trimming takes what this one takes, and
    // the text of the rest is its bytes read as UTF-8 (no byte order mark can lead it). Other ends
    // (a byte order mark, white space beyond ASCII, bytes that are no UTF-8) are read as text.
    if (first == end || (bytes[first] & 0x80) || (bytes[end - 1] & 0x80)) return fromContent(QString::fromUtf8(bytes));
    if (auto decoded = decodedHeaderText(decodeBase64Strict(bytes.sliced(first, end - first))))
        return headersOfText(*decoded);
    // The content as it is: a line break is one byte in UTF-8 and one character in the text, so
    // its first lines are the text of its first lines' bytes.
    return headersOfText(QString::fromUtf8(firstLines(bytes)));
}

ProfileHeaders mergeAndValidate(const ProfileHeaders& contentHeaders, const ProfileHeaders& remoteHeaders) {
    ProfileHeaders merged = remoteHeaders.is_object() ? remoteHeaders : ProfileHeaders::object();
    for (const auto& [name, value] : contentHeaders.items())
        if (!merged.contains(name)) merged[name] = value;
    const QStringList& recognised = ProfileParser::recognisedHeaders();
    ProfileHeaders kept = ProfileHeaders::object();
    for (const auto& [name, value] : merged.items()) {
        if (!recognised.contains(QString::fromStdString(name))) continue;
        if (value.is_null() || ProfileParser::valueText(value).isEmpty()) continue;
        kept[name] = value;
    }
    return kept;
}

std::optional<SubscriptionInfo> subscriptionInfo(const QString& value, QStringList& problems) {
    QHash<QString, std::optional<qint64>> fields;
    for (const QString& part : value.split(QLatin1Char(';'))) {
        // An empty part (a closing ";" is common) is skipped, and named like any malformed part.
        if (part.trimmed().isEmpty()) {
            problems << QStringLiteral("empty part");
            continue;
        }
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            problems << QStringLiteral("part without \"=\": \"%1\"").arg(part.trimmed());
            continue;
        }
        const QString name = part.left(eq).trimmed();
        const QString text = part.mid(eq + 1).section(QLatin1Char('='), 0, 0).trimmed();
        fields.insert(name, readNumber(text));
    }
    const auto upload = fields.value(QStringLiteral("upload"));
    const auto download = fields.value(QStringLiteral("download"));
    if (!upload || !download || !fields.contains(QStringLiteral("total")) || !fields.contains(QStringLiteral("expire")))
        return std::nullopt;
    auto total = fields.value(QStringLiteral("total"));
    if (!total || *total == 0) total = defaultTotal;
    auto expire = fields.value(QStringLiteral("expire"));
    if (!expire || *expire == 0) expire = defaultExpireSeconds;
    if (*expire > maxExpireSeconds || *expire < -maxExpireSeconds) {
        problems << QStringLiteral("expire out of range: %1").arg(*expire);
        return std::nullopt;
    }
    SubscriptionInfo info;
    info.upload = *upload;
    info.download = *download;
    info.total = *total;
    info.expire = QDateTime::fromSecsSinceEpoch(*expire);
    return info;
}

std::expected<QString, QString> profileTitle(const QString& value) {
    static const QLatin1String prefix("base64:");
    if (!value.startsWith(prefix)) return value.trimmed();
    QString encoded = value.mid(prefix.size()).trimmed();
    // A title whose padding was left off is still read.
    while (encoded.size() % 4 != 0 && encoded.size() % 4 != 1) encoded += QLatin1Char('=');
    const auto bytes = decodeBase64Strict(encoded);
    if (!bytes) return std::unexpected(QStringLiteral("the \"base64:\" title is not Base64"));
    auto text = decodeUtf8Strict(*bytes);
    if (!text) return std::unexpected(QStringLiteral("the \"base64:\" title is not UTF-8 text"));
    return *text;
}

std::expected<qint64, QString> updateIntervalHours(const QString& value) {
    if (auto hours = readInteger(value.trimmed())) return *hours;
    return std::unexpected(QStringLiteral("\"%1\" is not a whole number of hours").arg(value));
}

QString contentDispositionFileName(const QString& value) {
    static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
    const auto match = fileName.match(value);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace zarvo::subscription_headers
