#pragma once

#include <QString>

#include <SQLiteCpp/Column.h>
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
    std::vector<SqlValue> args;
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

// Reading result columns.
QString text(const SQLite::Column& column);
std::optional<QString> optionalText(const SQLite::Column& column);
std::optional<qint64> optionalInt(const SQLite::Column& column);
// Any value other than 0 is true.
bool boolean(const SQLite::Column& column);

// `"name"` with inner double quotes doubled, for identifiers built from the app's own constants.
QString quoted(const QString& identifier);

}  // namespace sql

}  // namespace zarvo::db
