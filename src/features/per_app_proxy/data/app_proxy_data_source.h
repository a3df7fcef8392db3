#pragma once

#include "core/db/app_proxy_entry.h"
#include "core/db/db_error.h"
#include "core/state/container.h"
#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "features/per_app_proxy/model/pkg_flag.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace zarvo {

// The one way to the stored per-app entries (`app_proxy_entries`). Every operation acts on one
// list and never touches the other's rows (except `importPkgs`, which replaces the user's choices
// in both); an operation of several statements runs in one transaction. Statements run at once on
// the calling thread, except the live rows, the automatic list and the import, which are read and
// written on the database's own thread; package names are always bound values, failures come back as values.
class AppProxyDataSource {
public:
    using Rows = std::vector<db::AppProxyEntry>;
    using Listener = std::function<void(const db::DbResult<Rows>&)>;

    virtual ~AppProxyDataSource() = default;

    // The rows of `mode` whose package is in `packages`: on a later turn of the event loop and
    // again after every committed change of the table, until the subscription is closed. An empty
    // set delivers one empty list at once and reads nothing.
    virtual state::Subscription watchFilterForDisplay(AppProxyMode mode, QSet<QString> packages, Listener listener) = 0;
    // One tap on a package: none -> 1 -> none; on the automatic list 4 -> 5 -> 6 -> 4.
    virtual db::DbResult<void> updatePkg(AppProxyMode mode, const QString& packageName) = 0;
    // A new automatic list: the automatic bit leaves every row and comes back on the packages of
    // the list; rows left with nothing are removed. The user's bits stay. Written off the event
    // loop; the result comes back once the change is committed (or failed) and announced.
    virtual QCoro::Task<db::DbResult<void>> applyAutoSelection(QSet<QString> packages, AppProxyMode mode) = 0;
    // Forgets every refusal of the user (bit 2); rows left with nothing are removed.
    virtual db::DbResult<void> revertForceDeselection(AppProxyMode mode) = 0;
    // Takes the automatic bit off every row; rows that had nothing else are removed.
    virtual db::DbResult<void> clearAutoSelected(AppProxyMode mode) = 0;
    // Removes every row of the list; yields how many.
    virtual db::DbResult<int> clearAll(AppProxyMode mode) = 0;
    // The packages of the list whose entry has `flag`'s bit, in stored order.
    virtual db::DbResult<QStringList> getPkgsByFlag(PkgFlag flag, AppProxyMode mode) = 0;
    // Replaces the user's choices in both lists by the backup's, keeping the automatic bits.
    // Written off the event loop, as `applyAutoSelection`.
    virtual QCoro::Task<db::DbResult<void>> importPkgs(PerAppProxyBackup backup) = 0;
};

}  // namespace zarvo
