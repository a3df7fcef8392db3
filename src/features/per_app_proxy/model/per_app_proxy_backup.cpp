/*
 * Converts the user's per-app choices to and from JSON, in two layers. The inner layer is a
 * readable document; the outer one, used for files, wraps that document's text in a JSON string.
 * Reading goes through `parse`, then `readMode` and `readList`, and the first problem found
 * travels back as a text in `std::expected`, so no partly read backup is returned. The sharing
 * body uses the same list writer.
 */
#include "features/per_app_proxy/model/per_app_proxy_backup.h"

#include "utils/json_depth.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zarvo {

namespace {

using Json = nlohmann::ordered_json;

QString listText(const QStringList& list) { return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']'); }

// Starting from an explicit array makes an empty list come out as [] and not as null.
Json arrayOf(const QStringList& list) {
    Json out = Json::array();
    for (const QString& name : list) out.push_back(name.toStdString());
    return out;
}

Json modeJson(const PerAppProxyBackupMode& mode) {
    Json out = Json::object();
    out["selected"] = arrayOf(mode.selected);
    out["deselected"] = arrayOf(mode.deselected);
    return out;
}

// One element of the wrong type rejects the whole list; the names before it are not returned.
std::expected<QStringList, QString> readList(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return QStringList{};
    if (!it->is_array()) return std::unexpected(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    QStringList out;
    for (const auto& element : *it) {
        if (!element.is_string())
            return std::unexpected(QStringLiteral("\"%1\" holds something that is not a text").arg(QLatin1String(key)));
        out << QString::fromStdString(element.get<std::string>());
    }
    return out;
}

// Keys other than the ones looked up are ignored, so a document with extra entries still reads.
std::expected<PerAppProxyBackupMode, QString> readMode(const Json& document, const char* key) {
    const auto it = document.find(key);
    if (it == document.end() || it->is_null()) return PerAppProxyBackupMode{};
    if (!it->is_object()) return std::unexpected(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
    auto selected = readList(*it, "selected");
    if (!selected) return std::unexpected(selected.error());
    auto deselected = readList(*it, "deselected");
    if (!deselected) return std::unexpected(deselected.error());
    return PerAppProxyBackupMode{std::move(*selected), std::move(*deselected)};
}

std::expected<Json, QString> parse(const std::string& text) {
    // Depth is checked on the raw text first, so text nested too deeply is refused before a
    // document tree is built from it.
    if (jsonNestsDeeperThan(text)) return std::unexpected(QStringLiteral("the text ") + QString::fromStdString(jsonTooDeepText()));
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // turns into a reason.
    Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::unexpected(QStringLiteral("the text is not JSON"));
    return document;
}

}  // namespace

QString PerAppProxyBackupMode::toString() const {
    return QStringLiteral("PerAppProxyBackupMode(selected: ") + listText(selected) + QStringLiteral(", deselected: ") +
           listText(deselected) + QLatin1Char(')');
}

QString PerAppProxyBackup::toString() const {
    return QStringLiteral("PerAppProxyBackup(include: ") + include.toString() + QStringLiteral(", exclude: ") +
           exclude.toString() + QLatin1Char(')');
}

QString PerAppProxyBackup::toDocument() const {
    Json document = Json::object();
    // The ordered JSON type keeps insertion order, so "include" is written before "exclude"; the
    // order of these lines is the order in the text.
    document["include"] = modeJson(include);
    document["exclude"] = modeJson(exclude);
    return QString::fromStdString(document.dump(2));
}

std::expected<PerAppProxyBackup, QString> PerAppProxyBackup::fromDocument(const QString& text) {
    auto document = parse(text.toStdString());
    if (!document) return std::unexpected(document.error());
    if (!document->is_object()) return std::unexpected(QStringLiteral("the backup is not a JSON object"));
    auto include = readMode(*document, "include");
    if (!include) return std::unexpected(include.error());
    auto exclude = readMode(*document, "exclude");
    if (!exclude) return std::unexpected(exclude.error());
    return PerAppProxyBackup{std::move(*include), std::move(*exclude)};
}

QByteArray PerAppProxyBackup::toFileContent() const {
    // Building `Json` from a string makes a string value and does not parse it. The document's
    // line breaks and quotes are therefore escaped, and the file is a single line starting with
    // "{\n  \"include\".
    return QByteArray::fromStdString(Json(toDocument().toStdString()).dump());
}

// Parsing happens twice: here for the outer string, then in `fromDocument` for its value. A file
// holding the bare document is refused, because its outer value is an object.
std::expected<PerAppProxyBackup, QString> PerAppProxyBackup::fromFileContent(const QByteArray& bytes) {
    auto content = parse(bytes.toStdString());
    if (!content) return std::unexpected(content.error());
    if (!content->is_string()) return std::unexpected(QStringLiteral("the file does not hold a backup text"));
    return fromDocument(QString::fromStdString(content->get<std::string>()));
}

QString sharingBody(const QStringList& added, const QStringList& removed) {
    Json body = Json::object();
    body["addedPkgs"] = arrayOf(added);
    body["removedPkgs"] = arrayOf(removed);
    return QString::fromStdString(body.dump(2));
}

}  // namespace zarvo
