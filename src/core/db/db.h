#pragma once

#include "core/db/app_proxy_entry.h"
#include "core/db/db_error.h"
#include "core/db/db_files.h"
#include "core/db/profile_entry.h"
#include "core/logger/logger.h"
#include "core/state/container.h"
#include "core/state/one_shot.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace SQLite {
class Database;
}

class QThreadPool;

namespace zarvo::db {

// The app's database: one SQLite file holding `profile_entries` and `app_proxy_entries`.
//
// Construction touches nothing; the first statement opens the file (creating it when missing),
// creates the tables of a new database or upgrades an older one step by step, and keeps the
// connection open for the object's life. SQLite runs on the calling (main) thread, except for the
// background reads and writes below.
//
// Writes go through `write`, which runs its body in one transaction and, once it has committed,
// announces the changed tables on the event loop (`tableChanged`), where live queries run again.
// A write too long for the event loop goes through `writeInBackground`, which runs on the
// database's own thread over a connection of its own; the two connections wait for each other's
// transactions (a busy timeout) rather than fail.
class Db : public QObject, public log::InfraLogger<Db> {
    Q_OBJECT

public:
    static constexpr int schemaVersion = 6;
    static constexpr const char* fileName = "db.sqlite";

    // `path` is the database file, normally "db.sqlite" in the library directory; `temporary`, when
    // given, the platform's temporary folder, in which SQLite's temporary files go to a folder of
    // this user's own (set before this database's first connection).
    explicit Db(QString path, QString temporary = {}, QObject* parent = nullptr);
    ~Db() override;

    const QString& path() const { return _path; }
    // Where a damaged file was moved when it was opened: one that is no database, or whose pages
    // SQLite's quick check (or the opening) finds broken. It is found before anything opens it for
    // writing; its companion files (journal, log, shared memory) go with it as they were, a new
    // database takes its place, the error is logged and the user is told at start-up. A damaged
    // file that cannot be moved stays in place and every statement fails with the error.
    const std::optional<QString>& setAsidePath() const { return _setAside; }

    // The open connection, opened and brought to the current schema on first use. A failed
    // opening is reported to the statement that caused it; the next statement tries again.
    DbResult<std::reference_wrapper<SQLite::Database>> connection();

    // Whether `table` has a column named `column` (exact, case-sensitive).
    DbResult<bool> columnExists(const QString& table, const QString& column);
    // SQLite's `user_version`.
    DbResult<int> storedVersion();

    // Runs `body(SQLite::Database&)`, which yields a DbResult, turning anything thrown into an error.
    template <class F>
    auto read(F&& body) -> std::invoke_result_t<F, SQLite::Database&>;

    // Runs `body` in one transaction (or inside the transaction already running) and, after the
    // commit, announces `tables`. A body that yields an error (or throws) rolls everything back.
    template <class F>
    auto write(const QStringList& tables, F&& body) -> std::invoke_result_t<F, SQLite::Database&>;

    // Announces a change of `table` once the running transaction (if any) has committed. Changes
    // announced during one turn of the event loop are delivered together on the next.
    void announce(const QString& table);

    // A live query: runs `query` at once and again after every announced change of one of
    // `tables`, handing each result to `onResult`. With `distinct`, a value equal to the last one
    // delivered is not delivered again (errors always are). Closing the subscription stops it.
    template <class T>
    state::Subscription watch(const QStringList& tables, std::function<DbResult<T>()> query,
                              std::function<void(const DbResult<T>&)> onResult, bool distinct = false);

    // A live query too long for the event loop: `query` runs on a thread of the database's own
    // over a read-only connection of its own (it sees what has been committed), and its result is
    // handed to `onResult` on the event loop. The first result arrives on a later turn of the loop.
    // Changes announced while a query runs make one more run after its result (however many they
    // were). Closing the subscription stops it; a result still on its way is dropped.
    template <class T>
    state::Subscription watchInBackground(const QStringList& tables, std::function<DbResult<T>(SQLite::Database&)> query,
                                          std::function<void(const DbResult<T>&)> onResult);

    // Runs `body` on the database's thread with a read-only connection of its own (or the error of
    // opening one); what `body` gives back then runs on the event loop, unless this Db has gone.
    using BackgroundRead = std::function<std::function<void()>(DbResult<std::reference_wrapper<SQLite::Database>>)>;
    void readInBackground(BackgroundRead body);

    // `write` for a body too long for the event loop: `body(SQLite::Database&)` runs in one
    // transaction on the database's thread, over a read-write connection of its own, and the
    // result comes back on a later turn of the event loop. After a commit the tables are announced
    // (once, as `write` does) before the awaiting coroutine goes on. Background writes (and reads)
    // run one at a time in the order they were started. `body` runs on another thread: it takes
    // copies and touches nothing of the main thread's.
    template <class F>
    auto writeInBackground(QStringList tables, F body) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>>;

    // How long a connection waits for another connection's transaction before it fails.
    static constexpr int busyTimeoutMs = 5000;

signals:
    void tableChanged(const QString& table);

private:
    DbResult<void> open();
    DbResult<void> openAndMigrate();
    // Moves the damaged file aside with its companions; false (logged) when it cannot.
    bool setDamagedAside(const QString& damage, const files::ShmSnapshot& shm);
    void flushAnnouncements();
    void startOnWorker(std::function<void()> job);
    // On the database's thread: opens a read-write connection to `path` and runs `body` in one
    // transaction, committed when `body` says so; whether it committed, or the error of opening,
    // beginning, running (anything thrown) or committing, after which everything is rolled back.
    static DbResult<bool> writeOnNewConnection(const std::string& path, const std::function<bool(SQLite::Database&)>& body);

    QString _path;
    QString _temporary;
    bool _temporarySet = false;
    std::optional<QString> _setAside;
    std::unique_ptr<SQLite::Database> _db;
    int _transactionDepth = 0;
    QSet<QString> _changedInTransaction;
    QSet<QString> _pendingAnnouncements;
    bool _flushScheduled = false;
    std::unique_ptr<QThreadPool> _pool;
};

// ---- templates ---------------------------------------------------------------------------------

namespace detail {
// Begins, commits and rolls back the outermost transaction of a Db.
class TransactionScope {
public:
    TransactionScope(SQLite::Database& db, int& depth);
    ~TransactionScope();
    void commit();
    bool outermost() const { return _outermost; }

private:
    SQLite::Database& _db;
    int& _depth;
    bool _outermost;
    bool _done = false;
};
}  // namespace detail

template <class F>
auto Db::read(F&& body) -> std::invoke_result_t<F, SQLite::Database&> {
    using R = std::invoke_result_t<F, SQLite::Database&>;
    auto conn = connection();
    if (!conn) return R(std::unexpect, conn.error());
    try {
        return body(conn->get());
    } catch (...) {
        return R(std::unexpect, DbError::fromCurrentException());
    }
}

template <class F>
auto Db::write(const QStringList& tables, F&& body) -> std::invoke_result_t<F, SQLite::Database&> {
    using R = std::invoke_result_t<F, SQLite::Database&>;
    auto conn = connection();
    if (!conn) return R(std::unexpect, conn.error());
    try {
        std::optional<R> result;
        bool outermost = false;
        {
            detail::TransactionScope scope(conn->get(), _transactionDepth);
            outermost = scope.outermost();
            result.emplace(body(conn->get()));
            if (!*result) {
                if (!outermost) throw DbAbort(result->error());  // the whole transaction fails
                _changedInTransaction.clear();
                return std::move(*result);  // the scope rolls back
            }
            for (const auto& t : tables) _changedInTransaction.insert(t);
            if (outermost) scope.commit();
        }
        if (outermost) {
            const auto changed = std::exchange(_changedInTransaction, {});
            for (const auto& t : changed) announce(t);
        }
        return std::move(*result);
    } catch (...) {
        if (_transactionDepth > 0) throw;  // the outermost write rolls back and reports
        _changedInTransaction.clear();
        return R(std::unexpect, DbError::fromCurrentException());
    }
}

template <class T>
state::Subscription Db::watch(const QStringList& tables, std::function<DbResult<T>()> query,
                              std::function<void(const DbResult<T>&)> onResult, bool distinct) {
    struct Last {
        std::optional<T> value;
    };
    auto last = std::make_shared<Last>();
    auto run = [query = std::move(query), onResult = std::move(onResult), last, distinct] {
        DbResult<T> result = query();
        if (result) {
            if constexpr (std::equality_comparable<T>) {
                if (distinct && last->value && *last->value == *result) return;
            }
            last->value = *result;
        } else {
            last->value.reset();
        }
        onResult(result);
    };
    auto connection = QObject::connect(this, &Db::tableChanged, this, [tables, run](const QString& table) {
        if (tables.contains(table)) run();
    });
    run();
    return state::Subscription([connection] { QObject::disconnect(connection); });
}

template <class T>
state::Subscription Db::watchInBackground(const QStringList& tables, std::function<DbResult<T>(SQLite::Database&)> query,
                                          std::function<void(const DbResult<T>&)> onResult) {
    struct Live : std::enable_shared_from_this<Live> {
        QPointer<Db> db;
        std::function<DbResult<T>(SQLite::Database&)> query;
        std::function<void(const DbResult<T>&)> onResult;
        bool closed = false;
        bool running = false;
        bool again = false;

        void run() {
            if (closed || !db) return;
            if (running) {
                again = true;
                return;
            }
            // The file is opened, made and brought up to date on the event loop first.
            if (auto conn = db->connection(); !conn) {
                onResult(DbResult<T>(std::unexpect, conn.error()));
                return;
            }
            running = true;
            auto self = this->shared_from_this();
            db->readInBackground([self](DbResult<std::reference_wrapper<SQLite::Database>> conn) -> std::function<void()> {
                auto result = std::make_shared<DbResult<T>>(std::unexpect, DbError{});
                if (!conn) {
                    *result = DbResult<T>(std::unexpect, conn.error());
                } else {
                    try {
                        *result = self->query(conn->get());
                    } catch (...) {
                        *result = DbResult<T>(std::unexpect, DbError::fromCurrentException());
                    }
                }
                return [self, result] {
                    self->running = false;
                    if (self->closed) return;
                    self->onResult(*result);
                    // Changes made while it ran: once more, for all of them.
                    if (std::exchange(self->again, false)) self->run();
                };
            });
        }
    };
    auto live = std::make_shared<Live>();
    live->db = this;
    live->query = std::move(query);
    live->onResult = std::move(onResult);
    auto connection = QObject::connect(this, &Db::tableChanged, this, [tables, live](const QString& table) {
        if (tables.contains(table)) live->run();
    });
    live->run();
    return state::Subscription([connection, live] {
        live->closed = true;
        QObject::disconnect(connection);
    });
}

template <class F>
auto Db::writeInBackground(QStringList tables, F body) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> {
    using R = std::invoke_result_t<F&, SQLite::Database&>;
    // The file is opened, made and brought up to date on the event loop first.
    if (auto conn = connection(); !conn) co_return R(std::unexpect, conn.error());
    if (!QCoreApplication::instance()) co_return write(tables, body);  // no event loop to come back to
    state::OneShot<R> done;
    auto job = [self = QPointer<Db>(this), done, tables = std::move(tables), path = _path.toStdString(),
                body = std::make_shared<F>(std::move(body))]() mutable {
        std::optional<R> outcome;
        const DbResult<bool> committed = writeOnNewConnection(path, [&](SQLite::Database& db) {
            outcome.emplace((*body)(db));
            return outcome->has_value();
        });
        body.reset();  // what the body took is freed here, not on the main thread
        auto result = std::make_shared<R>(committed ? std::move(*outcome) : R(std::unexpect, committed.error()));
        const bool announced = committed && *committed;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done, tables, result, announced] {
                if (announced && self)
                    for (const auto& t : tables) self->announce(t);
                done.set(std::move(*result));
            },
            Qt::QueuedConnection);
    };
    startOnWorker(std::move(job));
    R& result = co_await done;
    co_return std::move(result);
}

}  // namespace zarvo::db
