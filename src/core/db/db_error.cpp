/*
 * Turns the exception being handled into a DbError value and renders such a value as text, so that
 * callers can pass failures on as results.
 */
#include "core/db/db_error.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

namespace zarvo::db {

DbError DbError::fromCurrentException() {
    try {
        // The bare rethrow lets the catch clauses sort the exception by type; outside a catch
        // block it would end the program.
        throw;
    } catch (const DbAbort& e) {
        return e.error;
    } catch (const SQLite::Exception& e) {
        return sqlite(QString::fromUtf8(e.what()), e.getExtendedErrorCode());
    } catch (const std::exception& e) {
        return sqlite(QString::fromUtf8(e.what()), 0);
    } catch (...) {
        return sqlite(QStringLiteral("unknown error"), 0);
    }
}

bool DbError::isDamagedFile() const {
    // The low byte of an extended code is its primary code: 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = sqliteCode & 0xff;
    return kind == Kind::sqlite && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

ErrorPair DbError::present(const TextLookup& texts) const {
    return ErrorPair{texts(QStringLiteral("errors.storage.unusable")), std::nullopt};
}

QString DbError::toString() const {
    switch (kind) {
    case Kind::invalidData: return QStringLiteral("InvalidDataException: ") + message;
    case Kind::argument: return QStringLiteral("ArgumentError: ") + message;
    case Kind::sqlite: break;
    }
    return QStringLiteral("SqliteException(%1): %2").arg(QString::number(sqliteCode), message);
}

}  // namespace zarvo::db
