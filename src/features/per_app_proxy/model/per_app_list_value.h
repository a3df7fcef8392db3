#pragma once

// How the per-app page orders its applications.

#include "features/per_app_proxy/model/app_package_info.h"

#include <QHash>
#include <QString>

#include <vector>

namespace zarvo {

// The stored flags of the installed applications' packages in one list, by package name.
using PerAppSelections = QHash<QString, qint64>;

// 1 for a ticked entry (bit 1), 2 for an automatic tick not refused (bit 4 without bit 2), 3 for any
// other entry, 4 for a package without an entry.
int appPriority(const PerAppSelections& selections, const QString& packageName);

// The applications to list: with a blank search text, all of them ordered by priority (stable:
// equal priorities keep the source's order); otherwise those whose name contains the text
// (ignoring case), in the source's order.
std::vector<AppPackageInfo> perAppListValue(const std::vector<AppPackageInfo>& apps, const PerAppSelections& selections,
                                            const QString& search);

// Whether a new selection map is a bulk change that sorts the list again: not empty and more than
// one entry more or fewer than the previous one.
bool isBulkChange(const PerAppSelections& previous, const PerAppSelections& next);

}  // namespace zarvo
