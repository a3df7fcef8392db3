/*
 * Translates between stored profile rows and profile entities. Reading goes row by row through
 * toRecord, which parses the JSON columns and picks the local or remote form; toEntities cuts a
 * long list into parts, lets RowsMappedInParts parse them on threads, and joins the records in
 * list order. Writing goes through toInsertEntry for a new row and toUpdateEntry for a stored one,
 * which share the remote columns. Unreadable data comes back as an error text, and one bad row
 * fails the whole list.
 */
#include "features/profile/data/profile_mapping.h"

#include "utils/json_depth.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <system_error>

namespace zarvo {

namespace {

std::expected<std::optional<ProfileHeaders>, QString> readHeaders(const std::optional<QString>& text) {
    // A null column is a success without headers, which is different from the failures below; the
    // optional inside the expected keeps the two apart.
    if (!text) return std::nullopt;
    const std::string bytes = text->toStdString();
    // The depth is measured on the raw bytes before parsing, so a text nested too deeply is
    // refused before a JSON tree is built from it.
    if (jsonNestsDeeperThan(bytes))
        return std::unexpected(QStringLiteral("populated headers ") + QString::fromStdString(jsonTooDeepText()));
    // With exceptions switched off, the parser marks bad input as discarded, and that must be
    // tested before the value is used.
    auto parsed = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (parsed.is_discarded()) return std::unexpected(QStringLiteral("populated headers are not valid JSON"));
    if (!parsed.is_object()) return std::unexpected(QStringLiteral("populated headers are not a JSON object"));
    return std::optional<ProfileHeaders>(std::move(parsed));
}

std::optional<QString> headersText(const std::optional<ProfileHeaders>& headers) {
    if (!headers) return std::nullopt;
    // Invalid UTF-8 inside a header is written as a replacement character. The default handler of
    // dump() would throw instead.
    return QString::fromStdString(headers->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<QString> overrideText(const std::optional<UserOverride>& o) {
    if (!o) return std::nullopt;
    return o->toStr();
}

// The columns that a remote profile writes both on insert and on update.
void writeRemoteColumns(db::ProfileEntriesCompanion& c, const RemoteProfileEntity& p) {
    // Each column is assigned even when there is no value: an assigned nullopt writes null, while
    // a column left alone would keep its old content on an update.
    c.updateInterval = p.options ? std::optional<db::Duration>(p.options->updateInterval) : std::nullopt;
    const auto& s = p.subInfo;
    c.upload = s ? std::optional<qint64>(s->upload) : std::nullopt;
    c.download = s ? std::optional<qint64>(s->download) : std::nullopt;
    c.total = s ? std::optional<qint64>(s->total) : std::nullopt;
    c.expire = s ? std::optional<QDateTime>(s->expire) : std::nullopt;
    c.webPageUrl = s ? s->webPageUrl : std::nullopt;
    c.supportUrl = s ? s->supportUrl : std::nullopt;
}

}  // namespace

namespace {

std::expected<ProfileEntity::Record, QString> toRecord(const db::ProfileEntry& row) {
    auto headers = readHeaders(row.populatedHeaders);
    if (!headers) return std::unexpected(headers.error());
    auto userOverride = UserOverride::fromStr(row.userOverride);
    if (!userOverride) return std::unexpected(userOverride.error());

    // A local row ends here, so a URL, an interval or figures stored in it are not looked at.
    if (row.type == ProfileType::local) {
        return LocalProfileEntity{row.id, row.active, row.name, row.lastUpdate, std::move(*headers), std::move(*userOverride)};
    }
    if (!row.url) return std::unexpected(QStringLiteral("remote profile [") + row.id + QStringLiteral("] has no url"));
    std::optional<ProfileOptions> options;
    if (row.updateInterval) options = ProfileOptions{*row.updateInterval};
    std::optional<SubscriptionInfo> subInfo;
    // The four figures count together. A row with upload, download and total but a null expire
    // gives no subscription info, and its two page addresses are dropped with it.
    if (row.upload && row.download && row.total && row.expire)
        subInfo = SubscriptionInfo{*row.upload, *row.download, *row.total, *row.expire, row.webPageUrl, row.supportUrl};
    return RemoteProfileEntity{row.id, row.active, row.name, *row.url, row.lastUpdate, std::move(options),
                               std::move(subInfo), std::move(*headers), std::move(*userOverride)};
}

// Rows as records, or the failure of the first row that cannot be read.
std::expected<std::vector<ProfileEntity::Record>, QString> toRecords(const std::vector<db::ProfileEntry>& rows) {
    std::vector<ProfileEntity::Record> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        auto record = toRecord(row);
        if (!record) return std::unexpected(record.error());
        out.push_back(std::move(*record));
    }
    return out;
}

}  // namespace

std::expected<ProfileEntity, QString> toEntity(const db::ProfileEntry& row) {
    auto record = toRecord(row);
    if (!record) return std::unexpected(record.error());
    return std::visit([](auto& profile) { return ProfileEntity(std::move(profile)); }, *record);
}

void RowsMappedInParts::add(std::vector<db::ProfileEntry> rows) {
    // The rows move into shared storage that the thread's lambda co-owns, so the part does not
    // depend on anything of the caller staying alive.
    auto part = std::make_shared<const std::vector<db::ProfileEntry>>(std::move(rows));
    try {
        // The explicit async policy starts the work now. With the default policy it could be put
        // off until take() asks for it, and the parts would then run one after another.
        _parts.push_back(std::async(std::launch::async, [part] { return toRecords(*part); }));
    } catch (const std::system_error&) {  // no thread to be had: the part is read here
        std::promise<Records> here;
        here.set_value(toRecords(*part));
        _parts.push_back(here.get_future());
    }
}

RowsMappedInParts::Records RowsMappedInParts::take() {
    Records records{std::in_place};
    // Every part is waited for; the first failure in the list's order is the one reported.
    for (auto& waited : _parts) {
        // get() also rethrows what a part threw. After a failure the loop goes on collecting, but
        // skips the joining.
        auto part = waited.get();
        if (!records) continue;
        if (!part) {
            records = std::unexpected(part.error());
        } else if (records->empty()) {
            // The first part that has rows is taken over whole; later ones are moved in element by
            // element behind it.
            records = std::move(part);
        } else {
            records->insert(records->end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
        }
    }
    _parts.clear();
    return records;
}

RowsMappedInParts::~RowsMappedInParts() {
    // A future already used by take() is no longer valid, and waiting on it is not allowed. The
    // others are waited for so that no part is still running once this object is gone.
    for (auto& part : _parts)
        if (part.valid()) part.wait();
}

std::expected<std::vector<ProfileEntity>, QString> toEntities(const std::vector<db::ProfileEntry>& rows) {
    RowsMappedInParts parts;
    const std::size_t size = RowsMappedInParts::partSize(rows.size());
    // For 6,000 rows partSize gives 6000 / 4 + 1 = 1,501, so the parts hold 1,501, 1,501, 1,501
    // and 1,497 rows; min() cuts the last one. Up to 1,000 rows make a single part, and an empty
    // list makes none and yields an empty result.
    for (std::size_t from = 0; from < rows.size(); from += size) {
        const auto begin = rows.begin() + std::ptrdiff_t(from);
        parts.add(std::vector<db::ProfileEntry>(begin, begin + std::ptrdiff_t(std::min(size, rows.size() - from))));
    }
    auto records = parts.take();
    if (!records) return std::unexpected(records.error());
    return ProfileEntity::sharing(std::move(*records));
}

db::ProfileEntriesCompanion toInsertEntry(const ProfileEntity& profile) {
    auto c = db::ProfileEntriesCompanion::insert(profile.id(), profile.type(), profile.active(), profile.name(),
                                                 profile.lastUpdate());
    // For a local profile the URL and the remote columns stay unassigned.
    if (const auto* remote = profile.asRemote()) {
        c.url = std::optional<QString>(remote->url);
        writeRemoteColumns(c, *remote);
    }
    c.populatedHeaders = headersText(profile.populatedHeaders());
    c.userOverride = overrideText(profile.userOverride());
    return c;
}

db::ProfileEntriesCompanion toUpdateEntry(const ProfileEntity& profile) {
    db::ProfileEntriesCompanion c;
    c.name = profile.name();
    c.lastUpdate = profile.lastUpdate();
    if (const auto* remote = profile.asRemote()) writeRemoteColumns(c, *remote);
    // These two are assigned even when the profile has none, so headers or an override stored
    // earlier are cleared.
    c.populatedHeaders = headersText(profile.populatedHeaders());
    c.userOverride = overrideText(profile.userOverride());
    return c;
}

}  // namespace zarvo
