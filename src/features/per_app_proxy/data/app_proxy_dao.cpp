/*
 * Stores the per-app lists as rows of mode, package name and a set of bits in "flags", and changes
 * them by single taps, automatic lists, resets and imports. A write runs its statements in order
 * inside one transaction, and the first failed step is returned as an error, which abandons the
 * rest. The automatic bit and the user's two bits share one value, so each operation changes its
 * own bits and keeps the others. Where clearing bits can leave a row with none, a removal is
 * paired with it, and the order of the two matters.
 */
#include "features/per_app_proxy/data/app_proxy_dao.h"

#include "core/db/db_provider.h"

#include <SQLiteCpp/Database.h>

namespace zarvo {

namespace {

using db::AppProxyEntriesCompanion;
using db::AppProxyEntriesTable;
using db::DbResult;
using db::SqlExpression;
using db::SqlValue;

// The live query and the writes name the same table, which is how a committed change reaches the
// watchers.
const QString kTable = QString::fromLatin1(AppProxyEntriesTable::tableName);

// Modes are stored by name, so renaming an enumerator would cut its stored rows off.
SqlValue modeValue(AppProxyMode mode) { return EnumInfo<AppProxyMode>::name(mode); }

// Rows of the list, with a further condition over "flags" (bound values only).
SqlExpression ofMode(AppProxyMode mode, const QString& condition = {}, std::vector<SqlValue> args = {}) {
    SqlExpression where{QStringLiteral("\"mode\" = ?"), {modeValue(mode)}};
    // Placeholders are bound in order of appearance, so the extra values have to follow the
    // mode's.
    if (!condition.isEmpty()) {
        where.sql += QStringLiteral(" AND ") + condition;
        where.args.insert(where.args.end(), args.begin(), args.end());
    }
    return where;
}

// Compares the whole value, not a single bit: looking for 4 doesn't find a row holding 5.
SqlExpression flagsEqual(AppProxyMode mode, qint64 flags) { return ofMode(mode, QStringLiteral("\"flags\" = ?"), {flags}); }

// "flags" with `bits` cleared.
AppProxyEntriesCompanion flagsWithout(qint64 bits) {
    // The new value is worked out by SQL for each row, with no read beforehand: 5 without bit 4
    // becomes 1.
    return AppProxyEntriesCompanion::custom({QStringLiteral("\"flags\" & ~?"), {bits}});
}

// Unwraps a step of a transaction: an error aborts the whole write.
template <class T>
bool failed(const DbResult<T>& step) {
    return !step.has_value();
}

}  // namespace

state::Subscription AppProxyDao::watchFilterForDisplay(AppProxyMode mode, QSet<QString> packages, Listener listener) {
    if (packages.isEmpty()) {
        // The listener runs before this call returns, and the subscription handed back has nothing
        // behind it.
        listener(Rows{});
        return state::Subscription();
    }
    // The list's rows, filtered here rather than in SQL: a set of thousands of names would pass
    // SQLite's limit of bound values.
    // Read on the database's thread: thousands of rows are read and filtered there, and the
    // whole list comes back to the event loop.
    auto query = [mode, packages = std::move(packages)](SQLite::Database& conn) -> DbResult<Rows> {
        // Only the mode goes into the SQL. The set was moved into the closure because the query
        // runs again long after this call has returned.
        auto rows = AppProxyEntriesTable::select(conn, {QStringLiteral("WHERE \"mode\" = ?"), {modeValue(mode)}});
        if (!rows) return rows;
        std::erase_if(*rows, [&](const db::AppProxyEntry& row) { return !packages.contains(row.pkgName); });
        return rows;
    };
    return _db->watchInBackground<Rows>({kTable}, std::move(query), std::move(listener));
}

// The stored flags decide the next step, so the read and the write that follows it share one
// transaction.
DbResult<void> AppProxyDao::updatePkg(AppProxyMode mode, const QString& packageName) {
    // Capturing by reference works because write() runs the lambda before it returns; the
    // background writes move their data in instead.
    return _db->write({kTable}, [&](SQLite::Database& conn) -> DbResult<void> {
        const SqlExpression key{QStringLiteral("\"mode\" = ? AND \"pkg_name\" = ?"), {modeValue(mode), packageName}};
        auto found = AppProxyEntriesTable::select(conn, {QStringLiteral("WHERE ") + key.sql, key.args});
        if (!found) return std::unexpected(found.error());
        // No row means the package isn't chosen, so the first tap creates one with flags 1.
        if (found->empty()) return AppProxyEntriesTable::insert(conn, AppProxyEntriesCompanion::insert(mode, packageName, 1));
        const qint64 flags = found->front().flags;
        const auto has = [flags](PkgFlag flag) { return (flags & bitOf(flag)) != 0; };
        // Off the automatic list a row exists only for the user's choice, so the second tap
        // deletes it instead of storing 0.
        if (!has(PkgFlag::autoSelection)) {
            auto removed = AppProxyEntriesTable::remove(conn, key);
            if (!removed) return std::unexpected(removed.error());
            return {};
        }
        qint64 next = 0;
        // The refusal is tested first, so a row carrying both user bits also goes back to purely
        // automatic. For example 6 becomes 4, and the next tap turns 4 into 5.
        if (has(PkgFlag::forceDeselection))
            next = removeFlag(PkgFlag::userSelection, removeFlag(PkgFlag::forceDeselection, flags));
        else if (has(PkgFlag::userSelection))
            next = addFlag(PkgFlag::forceDeselection, flags);
        else
            next = addFlag(PkgFlag::userSelection, flags);
        // The automatic bit is kept in each branch, so the stored value doesn't reach 0 here.
        auto replaced = AppProxyEntriesTable::replace(conn, {mode, packageName, next});
        if (!replaced) return std::unexpected(replaced.error());
        return {};
    });
}

QCoro::Task<DbResult<void>> AppProxyDao::applyAutoSelection(QSet<QString> packages, AppProxyMode mode) {
    // Thousands of upserts: on the database's thread. The Db is held until the write is back.
    const std::shared_ptr<db::Db> database = _db;
    auto writing = database->writeInBackground({kTable}, [packages = std::move(packages), mode](SQLite::Database& conn) -> DbResult<void> {
        // The previous automatic ticks go (rows left with no flag with them), then the new ones
        // join the stored flags. Whole statements: a list holds thousands of packages.
        const qint64 autoBit = bitOf(PkgFlag::autoSelection);
        // Has to run before the update: a row holding only the automatic bit is recognised by that
        // exact value, and clearing it first would leave a row with 0 behind.
        if (auto removed = AppProxyEntriesTable::remove(conn, flagsEqual(mode, autoBit)); failed(removed))
            return std::unexpected(removed.error());
        if (auto updated = AppProxyEntriesTable::update(conn, flagsWithout(autoBit), ofMode(mode)); failed(updated))
            return std::unexpected(updated.error());
        // A package without a row gets the automatic bit alone. One that kept the user's bit 1
        // through the steps above ends at 5, so the user's choice outlives the new list.
        return AppProxyEntriesTable::insertAll(conn, mode, packages, autoBit, SqlExpression{QStringLiteral("\"flags\" | ?"), {autoBit}});
    });
    // From here the coroutine uses only its own locals and not `this`, so the write doesn't depend
    // on this object staying alive.
    co_return co_await writing;
}

DbResult<void> AppProxyDao::revertForceDeselection(AppProxyMode mode) {
    return _db->write({kTable}, [&](SQLite::Database& conn) -> DbResult<void> {
        // Here the update comes first, since only clearing the bit shows which rows are left with
        // nothing: 2 becomes 0 and is removed below, 6 becomes 4 and stays.
        if (auto updated = AppProxyEntriesTable::update(conn, flagsWithout(bitOf(PkgFlag::forceDeselection)), ofMode(mode));
            failed(updated))
            return std::unexpected(updated.error());
        if (auto removed = AppProxyEntriesTable::remove(conn, flagsEqual(mode, 0)); failed(removed))
            return std::unexpected(removed.error());
        return {};
    });
}

DbResult<void> AppProxyDao::clearAutoSelected(AppProxyMode mode) {
    return _db->write({kTable}, [&](SQLite::Database& conn) -> DbResult<void> {
        const qint64 autoBit = bitOf(PkgFlag::autoSelection);
        // The same two steps that open applyAutoSelection(), in the same order. A row at 4 is
        // removed, 5 becomes 1, and 6 becomes 2, so a refusal is remembered even without an
        // automatic list.
        if (auto removed = AppProxyEntriesTable::remove(conn, flagsEqual(mode, autoBit)); failed(removed))
            return std::unexpected(removed.error());
        if (auto updated = AppProxyEntriesTable::update(conn, flagsWithout(autoBit), ofMode(mode)); failed(updated))
            return std::unexpected(updated.error());
        return {};
    });
}

DbResult<int> AppProxyDao::clearAll(AppProxyMode mode) {
    // The condition is the mode alone, so automatic and user rows go alike.
    return _db->write({kTable}, [&](SQLite::Database& conn) { return AppProxyEntriesTable::remove(conn, ofMode(mode)); });
}

DbResult<QStringList> AppProxyDao::getPkgsByFlag(PkgFlag flag, AppProxyMode mode) {
    return _db->read([&](SQLite::Database& conn) -> DbResult<QStringList> {
        // Masks the one bit, so rows that also hold others match: a row at 5 is found for bit 4
        // and for bit 1.
        auto rows = AppProxyEntriesTable::select(
            conn, {QStringLiteral("WHERE \"mode\" = ? AND (\"flags\" & ?) = ?"), {modeValue(mode), bitOf(flag), bitOf(flag)}});
        if (!rows) return std::unexpected(rows.error());
        QStringList names;
        for (const auto& row : *rows) names << row.pkgName;
        return names;
    });
}

QCoro::Task<DbResult<void>> AppProxyDao::importPkgs(PerAppProxyBackup backup) {
    // A backup may hold thousands of packages: written on the database's thread. The Db is held
    // until the write is back.
    const std::shared_ptr<db::Db> database = _db;
    auto writing = database->writeInBackground({kTable}, [backup = std::move(backup)](SQLite::Database& conn) -> DbResult<void> {
        // No mode in this condition, so unlike the other writes here it covers both lists.
        const SqlExpression empty{QStringLiteral("\"flags\" = 0")};
        if (auto removed = AppProxyEntriesTable::remove(conn, empty); failed(removed)) return std::unexpected(removed.error());
        const qint64 userBits = bitOf(PkgFlag::userSelection) | bitOf(PkgFlag::forceDeselection);
        // The empty condition means every row of both lists: 1 becomes 0, while 5 becomes 4 and
        // keeps its automatic bit.
        if (auto updated = AppProxyEntriesTable::update(conn, flagsWithout(userBits), {}); failed(updated))
            return std::unexpected(updated.error());
        // Rows that held nothing but the user's choices have just dropped to 0 and go now, before
        // the backup's entries come in.
        if (auto removed = AppProxyEntriesTable::remove(conn, empty); failed(removed)) return std::unexpected(removed.error());
        // "excluded" is SQLite's name for the row that met an existing one. A stored 4 and an
        // imported 1 become 5, and a name repeated in the backup changes nothing more.
        const SqlExpression combined{QStringLiteral("\"flags\" | \"excluded\".\"flags\"")};
        const auto insertAll = [&](AppProxyMode mode, const QStringList& names, PkgFlag flag) -> DbResult<void> {
            for (const QString& name : names) {
                auto inserted =
                    AppProxyEntriesTable::insert(conn, AppProxyEntriesCompanion::insert(mode, name, bitOf(flag)), combined);
                if (!inserted) return inserted;
            }
            return {};
        };
        // Points into the backup owned by the closure, which avoids copying the lists and stays
        // valid for the whole loop.
        const std::pair<AppProxyMode, const PerAppProxyBackupMode*> lists[] = {{AppProxyMode::include, &backup.include},
                                                                                {AppProxyMode::exclude, &backup.exclude}};
        for (const auto& [mode, list] : lists) {
            // Returning the error here ends the transaction, so a failed import doesn't leave one
            // list replaced and the other not.
            if (auto done = insertAll(mode, list->selected, PkgFlag::userSelection); !done) return done;
            if (auto done = insertAll(mode, list->deselected, PkgFlag::forceDeselection); !done) return done;
        }
        return {};
    });
    co_return co_await writing;
}

// Readers see the interface type, so another implementation can stand behind the provider without
// changing them.
const state::Provider<std::shared_ptr<AppProxyDataSource>> appProxyDataSourceProvider(
    QStringLiteral("appProxyDataSourceProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::shared_ptr<AppProxyDataSource> { return std::make_shared<AppProxyDao>(ref.watch(dbProvider)); });

}  // namespace zarvo
