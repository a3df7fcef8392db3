#pragma once

#include "core/model/failure.h"

#include <QString>

#include <expected>
#include <exception>

namespace zarvo::db {

// A failed database operation, as a value.
struct DbError {
    enum class Kind {
        sqlite,       // SQLite refused the statement (constraint, I/O, corrupt file, ...)
        invalidData,  // a partial row failed the checks made before writing
        argument,     // a stored or given value cannot be mapped (unknown enumeration name, bad
                      // date-time, unknown schema version)
    };

    Kind kind = Kind::sqlite;
    QString message;
    int sqliteCode = 0;  // SQLite's extended result code for `sqlite`, else 0

    static DbError sqlite(QString message, int code) { return {Kind::sqlite, std::move(message), code}; }
    static DbError invalidData(QString message) { return {Kind::invalidData, std::move(message), 0}; }
    static DbError argument(QString message) { return {Kind::argument, std::move(message), 0}; }
    // The error of the exception being handled (SQLite's own or any other).
    static DbError fromCurrentException();

    QString toString() const;
    // Whether SQLite refused the file as damaged (not a database, or a corrupt image).
    bool isDamagedFile() const;
    // What the user is shown: the app's own text; SQLite's text stays in the log.
    ErrorPair present(const TextLookup& texts) const;
    bool operator==(const DbError&) const = default;
};

template <class T>
using DbResult = std::expected<T, DbError>;

// Thrown inside the database layer's own code to abort a statement or a transaction with a
// given error; the layer's entry points turn it back into a DbResult. It never leaves the layer.
struct DbAbort : std::exception {
    explicit DbAbort(DbError e) : error(std::move(e)) {}
    const char* what() const noexcept override { return "database operation aborted"; }
    DbError error;
};

// Returns the value of `r` or throws DbAbort with its error: for use inside transaction bodies.
template <class T>
T orAbort(DbResult<T> r) {
    if (!r) throw DbAbort(std::move(r.error()));
    if constexpr (!std::is_void_v<T>) return std::move(*r);
}

}  // namespace zarvo::db
