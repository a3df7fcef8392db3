#include "core/db/sql_value.h"

namespace zarvo::db::sql {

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
    for (std::size_t i = 0; i < values.size(); ++i) bind(statement, firstIndex + int(i), values[i]);
}

QString text(const SQLite::Column& column) {
    const char* data = column.getText("");
    return QString::fromUtf8(data, column.getBytes());
}

std::optional<QString> optionalText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return text(column);
}

std::optional<qint64> optionalInt(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getInt64();
}

bool boolean(const SQLite::Column& column) { return column.getInt64() != 0; }

QString quoted(const QString& identifier) {
    QString out = identifier;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace zarvo::db::sql
