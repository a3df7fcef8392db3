/*
 * Maps profile rows between SQLite and C++ values and runs the statements on their table. Writing
 * starts from a companion, whose fields may each be absent: it is validated, reduced to the
 * columns that are present, and bound to an INSERT or UPDATE. Reading goes the other way: a Reader
 * looks up the column positions of a query once, then decodes each row into a ProfileEntry or an
 * error. The column names, their SQL definitions and the Reader's enumeration are parallel lists,
 * so a new column has to take the same place in all three.
 */
#include "core/db/profile_entry.h"

#include <SQLiteCpp/Database.h>

namespace zarvo::db {

namespace {

const char* const kRequired = "This value was required, but isn't present";
const char* const kTooShort = "Must at least be 1 characters long.";

// An absent value becomes JSON null, so its key still appears in the output.
nlohmann::ordered_json json(const std::optional<QString>& v) {
    return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json(nullptr);
}
nlohmann::ordered_json json(const std::optional<qint64>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// ---- ProfileEntry ----------------------------------------------------------------------------

QString ProfileEntry::toString() const {
    return QStringLiteral("ProfileEntry(id: ") + id + QStringLiteral(", type: ") + valueText(type) +
           QStringLiteral(", active: ") + valueText(active) + QStringLiteral(", name: ") + name +
           QStringLiteral(", url: ") + valueText(url) + QStringLiteral(", lastUpdate: ") + valueText(lastUpdate) +
           QStringLiteral(", updateInterval: ") + valueText(updateInterval) + QStringLiteral(", upload: ") +
           valueText(upload) + QStringLiteral(", download: ") + valueText(download) + QStringLiteral(", total: ") +
           valueText(total) + QStringLiteral(", expire: ") + valueText(expire) + QStringLiteral(", webPageUrl: ") +
           valueText(webPageUrl) + QStringLiteral(", supportUrl: ") + valueText(supportUrl) +
           QStringLiteral(", populatedHeaders: ") + valueText(populatedHeaders) + QStringLiteral(", userOverride: ") +
           valueText(userOverride) + QLatin1Char(')');
}

// The ordered JSON type keeps the keys in the order they are assigned here. Dates go out as
// milliseconds since the epoch, unlike in the database, where they are stored as text.
nlohmann::ordered_json ProfileEntry::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = id.toStdString();
    j["type"] = EnumInfo<ProfileType>::name(type).toStdString();
    j["active"] = active;
    j["name"] = name.toStdString();
    j["url"] = json(url);
    j["lastUpdate"] = lastUpdate.toMSecsSinceEpoch();
    // Uses the same encoding of the interval as the update_interval column does.
    j["updateInterval"] = updateInterval ? nlohmann::ordered_json(encodeDuration(*updateInterval))
                                         : nlohmann::ordered_json(nullptr);
    j["upload"] = json(upload);
    j["download"] = json(download);
    j["total"] = json(total);
    j["expire"] = expire ? nlohmann::ordered_json(expire->toMSecsSinceEpoch()) : nlohmann::ordered_json(nullptr);
    j["webPageUrl"] = json(webPageUrl);
    j["supportUrl"] = json(supportUrl);
    j["populatedHeaders"] = json(populatedHeaders);
    j["userOverride"] = json(userOverride);
    return j;
}

// ---- ProfileEntriesCompanion -----------------------------------------------------------------

ProfileEntriesCompanion ProfileEntriesCompanion::insert(QString id, ProfileType type, bool active, QString name,
                                                        QDateTime lastUpdate) {
    // Takes as arguments the five values whose columns are declared NOT NULL. The other fields
    // stay as default construction leaves them and can be set on the result.
    ProfileEntriesCompanion c;
    c.id = std::move(id);
    c.type = type;
    c.active = active;
    c.name = std::move(name);
    c.lastUpdate = std::move(lastUpdate);
    return c;
}

ProfileEntriesCompanion ProfileEntriesCompanion::withName(QString newName) const {
    // Works on a copy, so the companion it is called on keeps its name.
    ProfileEntriesCompanion c = *this;
    c.name = std::move(newName);
    return c;
}

// Validation puts this text into its error message, so a rejected row's values, including its url
// and headers, end up in that message. The rowid closes the list although it is not one of the
// table's named columns.
QString ProfileEntriesCompanion::toString() const {
    return QStringLiteral("ProfileEntriesCompanion(id: ") + valueText(id) + QStringLiteral(", type: ") +
           valueText(type) + QStringLiteral(", active: ") + valueText(active) + QStringLiteral(", name: ") +
           valueText(name) + QStringLiteral(", url: ") + valueText(url) + QStringLiteral(", lastUpdate: ") +
           valueText(lastUpdate) + QStringLiteral(", updateInterval: ") + valueText(updateInterval) +
           QStringLiteral(", upload: ") + valueText(upload) + QStringLiteral(", download: ") + valueText(download) +
           QStringLiteral(", total: ") + valueText(total) + QStringLiteral(", expire: ") + valueText(expire) +
           QStringLiteral(", webPageUrl: ") + valueText(webPageUrl) + QStringLiteral(", supportUrl: ") +
           valueText(supportUrl) + QStringLiteral(", populatedHeaders: ") + valueText(populatedHeaders) +
           QStringLiteral(", userOverride: ") + valueText(userOverride) + QStringLiteral(", rowid: ") +
           valueText(rowid) + QLatin1Char(')');
}

// ---- ProfileEntriesTable ---------------------------------------------------------------------

const std::array<const char*, ProfileEntriesTable::columnCount>& ProfileEntriesTable::columnNames() {
    // The order matters: the Reader uses a position in this list as the index of a field. It need
    // not match the order in a database file, since the names are looked up in each query.
    static const std::array<const char*, columnCount> names{
        "id",       "type",  "active", "name",         "url",         "last_update",       "update_interval", "upload",
        "download", "total", "expire", "web_page_url", "support_url", "populated_headers", "user_override"};
    return names;
}

// Builds the table from the first `columns` definitions, which lets a migration ask for an older
// shape: 13 ends with support_url and leaves out the last two. New columns therefore belong at the
// end, or that older shape would change. At least one column is needed, because the primary key
// names id.
QString ProfileEntriesTable::createStatement(const QString& table, std::size_t columns) {
    static const std::array<const char*, columnCount> definitions{
        "\"id\" TEXT NOT NULL",
        "\"type\" TEXT NOT NULL",
        "\"active\" INTEGER NOT NULL CHECK (\"active\" IN (0, 1))",
        "\"name\" TEXT NOT NULL",
        "\"url\" TEXT NULL",
        "\"last_update\" TEXT NOT NULL",
        "\"update_interval\" INTEGER NULL",
        "\"upload\" INTEGER NULL",
        "\"download\" INTEGER NULL",
        "\"total\" INTEGER NULL",
        "\"expire\" TEXT NULL",
        "\"web_page_url\" TEXT NULL",
        "\"support_url\" TEXT NULL",
        "\"populated_headers\" TEXT NULL",
        "\"user_override\" TEXT NULL",
    };
    QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + sql::quoted(table) + QStringLiteral(" (");
    // The minimum keeps a count that is too large within the array. The comma after the last
    // definition is valid because the PRIMARY KEY clause follows it.
    for (std::size_t i = 0; i < std::min(columns, columnCount); ++i) text += QLatin1String(definitions[i]) + QStringLiteral(", ");
    return text + QStringLiteral("PRIMARY KEY (\"id\"));");
}

// Gathers the problems it finds into one message instead of stopping at the first. For an insert,
// a missing required field is a problem; for an update, a missing field just means that its column
// stays as it is. A missing type is not reported here: the column's NOT NULL constraint decides on
// that.
DbResult<void> ProfileEntriesTable::validate(const ProfileEntriesCompanion& row, bool inserting) {
    QStringList problems;
    auto required = [&](bool present, const char* field) {
        if (inserting && !present) problems << QStringLiteral("• %1: %2\n").arg(QLatin1String(field), QLatin1String(kRequired));
    };
    required(row.id.present(), "id");
    required(row.active.present(), "active");
    if (row.name.present()) {
        // Applies to updates as well, so a name cannot be emptied later. Only the length counts: a
        // single space passes.
        if (row.name.value().isEmpty()) problems << QStringLiteral("• name: %1\n").arg(QLatin1String(kTooShort));
    } else {
        // Passing false reports the name as missing, but only when inserting, as the lambda checks
        // for that itself.
        required(false, "name");
    }
    required(row.lastUpdate.present(), "lastUpdate");
    if (problems.isEmpty()) return {};
    return std::unexpected(DbError::invalidData(QStringLiteral("Sorry, ") + row.toString() +
                                                QStringLiteral(" cannot be used for that because: \n") +
                                                problems.join(QString())));
}

// Looks each column up by name, since upgraded and new databases order the last two differently.
// With the prefix "p" the first name sought is "p.id", which lets a joined query give the columns
// of several tables distinct names.
ProfileEntriesTable::Reader::Reader(const Query& query, const QString& prefix) {
    const auto& names = columnNames();
    for (std::size_t i = 0; i < columnCount; ++i) {
        const QString name = prefix.isEmpty() ? QLatin1String(names[i]) : prefix + QLatin1Char('.') + QLatin1String(names[i]);
        _index[i] = query.columnIndex(name);
    }
}

DbResult<ProfileEntry> ProfileEntriesTable::Reader::read(const Query& s) const {
    // The enumerators follow columnNames() one for one, so that the same number picks both the
    // column's position in the query and its name for an error message.
    enum { id, type, active, name, url, lastUpdate, updateInterval, upload, download, total, expire, webPageUrl,
           supportUrl, populatedHeaders, userOverride };
    auto notNull = [&](int which) -> DbResult<void> {
        if (s.isNull(_index[which]))
            return std::unexpected(DbError::argument(QStringLiteral("Null value in required column \"%1\"")
                                                         .arg(QLatin1String(columnNames()[which]))));
        return {};
    };
    // Checks the required columns before any of them is decoded, so a null is reported with its
    // column's name and not as a bad date or an unknown type.
    for (int required : {id, type, active, name, lastUpdate})
        if (auto r = notNull(required); !r) return std::unexpected(r.error());

    ProfileEntry e;
    e.id = s.text(_index[id]);
    const QString typeName = s.text(_index[type]);
    const auto parsedType = enumFromName<ProfileType>(typeName);
    // A stored name that matches no enumerator fails the row; there is no fallback type.
    if (!parsedType)
        return std::unexpected(DbError::argument(QStringLiteral("No enum value with that name: \"%1\"").arg(typeName)));
    e.type = *parsedType;
    e.active = s.boolean(_index[active]);
    e.name = s.text(_index[name]);
    e.url = s.optionalText(_index[url]);
    auto last = decodeDateTime(s.text(_index[lastUpdate]));
    if (!last) return std::unexpected(last.error());
    e.lastUpdate = std::move(*last);
    // A null leaves the interval unset, whereas a number that cannot be decoded is an error. The
    // expire column below is treated in the same way.
    if (auto seconds = s.optionalInt(_index[updateInterval])) {
        auto interval = decodeDuration(*seconds);
        if (!interval) return std::unexpected(interval.error());
        e.updateInterval = *interval;
    }
    e.upload = s.optionalInt(_index[upload]);
    e.download = s.optionalInt(_index[download]);
    e.total = s.optionalInt(_index[total]);
    if (auto text = s.optionalText(_index[expire])) {
        auto parsed = decodeDateTime(*text);
        if (!parsed) return std::unexpected(parsed.error());
        e.expire = std::move(*parsed);
    }
    e.webPageUrl = s.optionalText(_index[webPageUrl]);
    e.supportUrl = s.optionalText(_index[supportUrl]);
    e.populatedHeaders = s.optionalText(_index[populatedHeaders]);
    e.userOverride = s.optionalText(_index[userOverride]);
    return e;
}

// The tail is put into the statement as it stands, after the table name, so it may hold a
// condition, an order or a limit. Values belong in its arguments, which are bound, and not in its
// text.
DbResult<std::vector<ProfileEntry>> ProfileEntriesTable::select(SQLite::Database& db, const SqlExpression& tail) {
    try {
        Query s(db, QStringLiteral("SELECT * FROM \"profile_entries\" ") + tail.sql, tail.args);
        // One Reader serves the whole result, as the column positions stay the same from row to
        // row.
        const Reader reader(s);
        std::vector<ProfileEntry> rows;
        while (s.step()) {
            auto row = reader.read(s);
            // A single row that cannot be decoded fails the whole call, and the rows read before
            // it are discarded.
            if (!row) return std::unexpected(row.error());
            rows.push_back(std::move(*row));
        }
        return rows;
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

// Keeps absent and null apart. An absent expire adds nothing, so an update leaves the stored date
// alone; an expire that is present but holds no date adds a null, which clears it. The names
// returned are the fixed literals given here, so their pointers stay valid after the call.
DbResult<std::vector<std::pair<const char*, SqlValue>>> ProfileEntriesTable::presentColumns(
    const ProfileEntriesCompanion& row) {
    std::vector<std::pair<const char*, SqlValue>> out;
    auto add = [&](const auto& v, const char* column) {
        if (v.present()) out.emplace_back(column, sql::value(v.value()));
    };
    // Dates have their own helper because encoding one can fail, and that error has to reach the
    // caller.
    auto addDate = [&](const Value<QDateTime>& v, const char* column) -> DbResult<void> {
        if (!v.present()) return {};
        auto text = encodeDateTime(v.value());
        if (!text) return std::unexpected(text.error());
        out.emplace_back(column, *text);
        return {};
    };
    add(row.id, "id");
    // The type is stored by name, the form that the Reader looks up again.
    if (row.type.present()) out.emplace_back("type", EnumInfo<ProfileType>::name(row.type.value()));
    add(row.active, "active");
    add(row.name, "name");
    add(row.url, "url");
    if (auto r = addDate(row.lastUpdate, "last_update"); !r) return std::unexpected(r.error());
    if (row.updateInterval.present()) {
        const auto& v = row.updateInterval.value();
        out.emplace_back("update_interval", v ? SqlValue(encodeDuration(*v)) : SqlValue(nullptr));
    }
    add(row.upload, "upload");
    add(row.download, "download");
    add(row.total, "total");
    if (row.expire.present()) {
        const auto& v = row.expire.value();
        if (!v) {
            out.emplace_back("expire", nullptr);
        } else {
            auto text = encodeDateTime(*v);
            if (!text) return std::unexpected(text.error());
            out.emplace_back("expire", *text);
        }
    }
    add(row.webPageUrl, "web_page_url");
    add(row.supportUrl, "support_url");
    add(row.populatedHeaders, "populated_headers");
    add(row.userOverride, "user_override");
    return out;
}

// Validates first, so that a row with missing fields gets the readable message and never reaches
// SQLite. Columns that are absent are left out of the statement, and SQLite stores NULL in them,
// as the table declares no defaults.
DbResult<void> ProfileEntriesTable::insert(SQLite::Database& db, const ProfileEntriesCompanion& row) {
    if (auto valid = validate(row, true); !valid) return valid;
    auto columns = presentColumns(row);
    if (!columns) return std::unexpected(columns.error());
    QStringList names, marks;
    std::vector<SqlValue> args;
    // Names, marks and arguments grow together, which keeps each value at the position of its
    // column: id and type alone would give ("id", "type") VALUES (?, ?).
    for (const auto& [name, value] : *columns) {
        names << sql::quoted(QLatin1String(name));
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    auto inserted = sql::execute(db, QStringLiteral("INSERT INTO \"profile_entries\" (%1) VALUES (%2)")
                                         .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                 args);
    if (!inserted) return std::unexpected(inserted.error());
    return {};
}

// Changes only the columns present in the row, for the records that the condition selects. The
// companion's id is no condition: if present, it is written like any other column.
DbResult<int> ProfileEntriesTable::update(SQLite::Database& db, const ProfileEntriesCompanion& row,
                                          const SqlExpression& where) {
    if (auto valid = validate(row, false); !valid) return std::unexpected(valid.error());
    auto columns = presentColumns(row);
    if (!columns) return std::unexpected(columns.error());
    // With nothing to set, the SET list would be empty, which is a syntax error in SQL.
    if (columns->empty()) return 0;
    QStringList sets;
    std::vector<SqlValue> args;
    for (const auto& [name, value] : *columns) {
        sets << sql::quoted(QLatin1String(name)) + QStringLiteral(" = ?");
        args.push_back(value);
    }
    // Plain question marks are numbered from left to right and SET comes before the condition, so
    // its values go first. Setting active and name with a condition of one argument binds them as
    // 1 and 2, and the condition's as 3.
    args.insert(args.end(), where.args.begin(), where.args.end());
    return sql::execute(db, QStringLiteral("UPDATE \"profile_entries\" SET ") + sets.join(QStringLiteral(", ")) +
                                sql::whereClause(where),
                        args);
}

// The statement has no placeholders besides those of the condition, so its arguments can be passed
// on unchanged.
DbResult<int> ProfileEntriesTable::remove(SQLite::Database& db, const SqlExpression& where) {
    return sql::execute(db, QStringLiteral("DELETE FROM \"profile_entries\"") + sql::whereClause(where), where.args);
}

}  // namespace zarvo::db
