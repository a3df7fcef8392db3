/*
 * Reads and writes three small JSON documents in a folder that is asked for anew at each call. A
 * read goes from path through readJson to a shape check, and anything thrown on the way becomes an
 * absent value. A write builds a whole object and hands it to writeJson, which returns its failure
 * as a value. Nothing read is cached; the only state is a counter of key writes.
 */
#include "features/tolvane/data/tolvane_files.h"

#include "core/exchange/exchange_services.h"
#include "core/logger/logger.h"
#include "utils/json_depth.h"

#include <QDateTime>

#include <algorithm>
#include <QDir>
#include <QFile>

namespace zarvo {

namespace {

// A file that is not there gives none; one that cannot be read or decoded throws.
std::optional<nlohmann::ordered_json> readJson(const std::optional<QString>& path) {
    if (!path || !QFile::exists(*path)) return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // The depth is measured on the raw bytes, before parse builds a tree from them, so an
    // over-deep document ends as an exception that the stored methods catch.
    if (jsonNestsDeeperThan(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw std::runtime_error("the document " + jsonTooDeepText());
    return nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

std::expected<void, QString> writeJson(const std::optional<QString>& path, const nlohmann::ordered_json& doc) {
    // With no folder this returns success although nothing was written, so success alone does not
    // prove that a file exists.
    if (!path) return {};
    const std::string text = doc.dump();
    return writeFileAtomically(*path, QByteArray(text.data(), qsizetype(text.size())));
}

nlohmann::ordered_json stringList(const QStringList& list) {
    auto out = nlohmann::ordered_json::array();
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

std::string savedNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

bool inAlphabet(const QString& text, qsizetype min, qsizetype max) {
    // Both bounds are inclusive. The minimum also turns away empty text, for which all_of would be
    // true.
    if (text.size() < min || text.size() > max) return false;
    const QStringView alphabet(kPairAlphabet);
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return alphabet.contains(c); });
}

}  // namespace

QString tolvane::jsonText(const nlohmann::ordered_json& value) {
    // The number 42 becomes "42" and null becomes "null", so callers can test a value of another
    // type like a string and drop it by its prefix or length.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

TolvaneFiles::TolvaneFiles(Folder folder) : _folder(std::move(folder)) {}

std::optional<QString> TolvaneFiles::path(const char* name) const {
    // Calling an empty std::function throws, so a missing callback is treated like a folder that
    // cannot be resolved.
    const auto folder = _folder ? _folder() : std::nullopt;
    if (!folder) return std::nullopt;
    return QDir(*folder).filePath(QString::fromLatin1(name));
}

std::optional<nlohmann::ordered_json> TolvaneFiles::storedKey() const {
    try {
        auto doc = readJson(path(kKeyFile));
        if (!doc || !doc->is_object() || !doc->contains("sub")) return std::nullopt;
        if (!tolvane::jsonText(doc->at("sub")).startsWith(QStringLiteral("http"))) return std::nullopt;
        return doc;
    } catch (const std::exception& e) {
        log::Logger::bootstrap().debug(QStringLiteral("tolvane profile: stored key unreadable: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::expected<void, QString> TolvaneFiles::saveKey(const QString& sub, const QStringList& mirrors) {
    nlohmann::ordered_json doc;
    doc["sub"] = sub.toStdString();
    doc["mirrors"] = stringList(mirrors);
    doc["saved"] = savedNow();
    auto written = writeJson(path(kKeyFile), doc);
    // Raised only after success: a failed write leaves the earlier key in force, and runs that
    // read it are not stale.
    if (written) ++_keyVersion;
    return written;
}

QStringList TolvaneFiles::storedMirrors() const {
    try {
        const auto doc = readJson(path(kMirrorsFile));
        if (!doc) return {};
        // value() throws on anything but an object, so the type is tested first. An object without
        // "mirrors" gives null and ends as an empty list, while a bare string or number reaches
        // the error below.
        const nlohmann::ordered_json value = doc->is_object() ? doc->value("mirrors", nlohmann::ordered_json()) : *doc;
        if (value.is_null()) return {};
        if (!value.is_array()) throw std::runtime_error("\"mirrors\" is not a list");
        QStringList out;
        for (const auto& element : value)
            if (QString text = tolvane::jsonText(element); text.startsWith(QStringLiteral("http"))) out << text;
        return out;
    } catch (const std::exception& e) {
        log::Logger::bootstrap().debug(QStringLiteral("tolvane profile: stored mirrors unreadable: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

std::expected<void, QString> TolvaneFiles::saveMirrors(const QStringList& mirrors) {
    nlohmann::ordered_json doc;
    doc["mirrors"] = stringList(mirrors);
    doc["saved"] = savedNow();
    return writeJson(path(kMirrorsFile), doc);
}

std::optional<PairIds> TolvaneFiles::storedPairIds() const {
    try {
        const auto doc = readJson(path(kPairFile));
        if (!doc || !doc->is_object()) return std::nullopt;
        // A missing field becomes the text "null". Its 4 characters are below both minimums, 6 and
        // 16, so the length check refuses it without a separate test.
        PairIds ids{tolvane::jsonText(doc->value("code", nlohmann::ordered_json())), tolvane::jsonText(doc->value("token", nlohmann::ordered_json()))};
        if (!inAlphabet(ids.code, 6, 32) || !inAlphabet(ids.token, 16, 64)) return std::nullopt;
        return ids;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::expected<void, QString> TolvaneFiles::savePairIds(const PairIds& ids) {
    nlohmann::ordered_json doc;
    doc["code"] = ids.code.toStdString();
    doc["token"] = ids.token.toStdString();
    return writeJson(path(kPairFile), doc);
}

}  // namespace zarvo
