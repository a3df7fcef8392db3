#pragma once

#include "core/db/db_error.h"

#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace zarvo::db {

// A value bound to a statement parameter.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString>;

// A piece of SQL written by the app's own code, with its outside values as bound parameters ("?").
struct SqlExpression {
    QString sql;
    std::vector<SqlValue> args{};
};

namespace sql {

void bind(SQLite::Statement& statement, int index, const SqlValue& value);
void bindAll(SQLite::Statement& statement, const std::vector<SqlValue>& values, int firstIndex = 1);

inline SqlValue value(const QString& v) { return v; }
inline SqlValue value(bool v) { return qint64(v ? 1 : 0); }
inline SqlValue value(qint64 v) { return v; }
inline SqlValue value(int v) { return qint64(v); }
template <class T>
SqlValue value(const std::optional<T>& v) {
    return v ? value(*v) : SqlValue(nullptr);
}

// Runs one statement with its values bound; yields the number of rows it changed.
DbResult<int> execute(SQLite::Database& db, const QString& statement, const std::vector<SqlValue>& args = {});
// " WHERE " and the condition, or nothing for an empty condition.
QString whereClause(const SqlExpression& where);

// `"name"` with inner double quotes doubled, for identifiers built from the app's own constants.
QString quoted(const QString& identifier);

}  // namespace sql

// A query read with SQLite's own functions: a list reads thousands of rows, and SQLiteCpp's
// column objects cost a reference count and a lock each. Errors are thrown as SQLite::Exception.
class Query {
public:
    Query(SQLite::Database& db, const QString& sql, const std::vector<SqlValue>& args = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Moves to the next result row; false after the last one.
    bool step();
    // The index of a result column by name; throws when there is none.
    int columnIndex(const QString& name) const;

    bool isNull(int index) const;
    QString text(int index) const;
    std::optional<QString> optionalText(int index) const;
    qint64 integer(int index) const;
    std::optional<qint64> optionalInt(int index) const;
    // Any value other than 0 is true.
    bool boolean(int index) const { return integer(index) != 0; }

private:
    struct sqlite3* _db;
    struct sqlite3_stmt* _statement = nullptr;
};

}  // namespace zarvo::db
