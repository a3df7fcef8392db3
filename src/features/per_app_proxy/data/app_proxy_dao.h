/*
 * Declares the database form of the per-app list storage and a provider that hands it out behind
 * its interface. The object's only state is a shared database handle.
 */
#pragma once

#include "core/db/db.h"
#include "core/state/providers.h"
#include "features/per_app_proxy/data/app_proxy_data_source.h"

#include <memory>

namespace zarvo {

// `AppProxyDataSource` over the app's database.
class AppProxyDao final : public AppProxyDataSource {
public:
    // `db` must not be null: the methods use it without a check.
    explicit AppProxyDao(std::shared_ptr<db::Db> db) : _db(std::move(db)) {}

    state::Subscription watchFilterForDisplay(AppProxyMode mode, QSet<QString> packages, Listener listener) override;
    db::DbResult<void> updatePkg(AppProxyMode mode, const QString& packageName) override;
    // Takes the set by value, because it is moved into work that runs on another thread.
    QCoro::Task<db::DbResult<void>> applyAutoSelection(QSet<QString> packages, AppProxyMode mode) override;
    db::DbResult<void> revertForceDeselection(AppProxyMode mode) override;
    db::DbResult<void> clearAutoSelected(AppProxyMode mode) override;
    db::DbResult<int> clearAll(AppProxyMode mode) override;
    db::DbResult<QStringList> getPkgsByFlag(PkgFlag flag, AppProxyMode mode) override;
    QCoro::Task<db::DbResult<void>> importPkgs(PerAppProxyBackup backup) override;

private:
    // Shared so that a background write can hold its own reference and finish after this object is
    // gone.
    std::shared_ptr<db::Db> _db;
};

// One `AppProxyDao` over `dbProvider`'s database; released with its last reader.
extern const state::Provider<std::shared_ptr<AppProxyDataSource>> appProxyDataSourceProvider;

}  // namespace zarvo
