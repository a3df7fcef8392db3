/*
 * Two routes take SqlValue lists to SQLite: the `sql` helpers go through SQLiteCpp, where execute
 * turns exceptions into a DbResult, while Query calls the C functions directly and lets its
 * exceptions reach the caller. A Query prepares and binds in its constructor, after which step()
 * must return true before a column is read. Columns are read by index, which columnIndex finds
 * from a name.
 */
#include "core/db/sql_value.h"

#include <sqlite3.h>

namespace zarvo::db {
namespace sql {

void bind(SQLite::Statement& statement, int index, const SqlValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                statement.bind(index);
            } else if constexpr (std::is_same_v<T, qint64>) {
                statement.bind(index, static_cast<int64_t>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                statement.bind(index, v);
            } else {
                statement.bind(index, v.toStdString());  // bound as TEXT, copied by SQLite
            }
        },
        value);
}

void bindAll(SQLite::Statement& statement, const std::vector<SqlValue>& values, int firstIndex) {
    // Parameters count from 1 while the vector counts from 0: with firstIndex 3, values[0] goes to
    // parameter 3 and values[1] to parameter 4.
    for (std::size_t i = 0; i < values.size(); ++i) bind(statement, firstIndex + int(i), values[i]);
}

DbResult<int> execute(SQLite::Database& db, const QString& statement, const std::vector<SqlValue>& args) {
    try {
        SQLite::Statement s(db, statement.toStdString());
        bindAll(s, args);
        return s.exec();
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

QString whereClause(const SqlExpression& where) {
    // An empty condition yields no clause at all, so an UPDATE or DELETE built with it covers
    // every row.
    return where.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql;
}

QString quoted(const QString& identifier) {
    QString out = identifier;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace sql

Query::Query(SQLite::Database& db, const QString& sql, const std::vector<SqlValue>& args) : _db(db.getHandle()) {
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(_db, text.constData(), int(text.size()), &_statement, nullptr); rc != SQLITE_OK)
        throw SQLite::Exception(_db, rc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const int index = int(i) + 1;
        const int rc = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    return sqlite3_bind_null(_statement, index);
                } else if constexpr (std::is_same_v<T, qint64>) {
                    return sqlite3_bind_int64(_statement, index, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    return sqlite3_bind_double(_statement, index, v);
                } else {
                    const QByteArray utf8 = v.toUtf8();
                    // `utf8` is destroyed when this lambda returns, so SQLITE_TRANSIENT makes
                    // SQLite take its own copy.
                    return sqlite3_bind_text(_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                }
            },
            args[i]);
        if (rc != SQLITE_OK) {
            // The destructor does not run for an object whose constructor throws, so the statement
            // is released here.
            sqlite3_finalize(_statement);
            throw SQLite::Exception(_db, rc);
        }
    }
}

Query::~Query() { sqlite3_finalize(_statement); }

bool Query::step() {
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SQLite::Exception(_db, rc);
}

int Query::columnIndex(const QString& name) const {
    const QByteArray wanted = name.toUtf8();
    const int count = sqlite3_column_count(_statement);
    for (int i = 0; i < count; ++i)
        if (wanted == sqlite3_column_name(_statement, i)) return i;
    throw SQLite::Exception("no result column named " + wanted.toStdString());
}

bool Query::isNull(int index) const { return sqlite3_column_type(_statement, index) == SQLITE_NULL; }

QString Query::text(int index) const {
    // The text is fetched before its byte count, because fetching may convert the value to UTF-8
    // and change its size. SQL NULL gives a null QString.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(_statement, index));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(_statement, index)) : QString();
}

std::optional<QString> Query::optionalText(int index) const {
    if (isNull(index)) return std::nullopt;
    return text(index);
}

qint64 Query::integer(int index) const { return sqlite3_column_int64(_statement, index); }

std::optional<qint64> Query::optionalInt(int index) const {
    // SQLite reads NULL as the integer 0, so this test keeps a missing value apart from a stored
    // 0.
    if (isNull(index)) return std::nullopt;
    return integer(index);
}

}  // namespace zarvo::db
