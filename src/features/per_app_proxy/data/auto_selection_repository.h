#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/logger/logger.h"
#include "core/model/enum_info.h"
#include "core/model/region.h"
#include "core/state/providers.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zarvo {

class DioHttpClient;

enum class AutoSelectionResult { success, failure, notFound };

template <>
struct EnumInfo<AutoSelectionResult> {
    static constexpr std::array values{AutoSelectionResult::success, AutoSelectionResult::failure, AutoSelectionResult::notFound};
    static QString name(AutoSelectionResult value);
    static QString typeName() { return QStringLiteral("AutoSelectionResult"); }
};

// A fetched automatic list: the package names (only with `success`) and the outcome.
using AutoSelectionFetch = std::pair<std::optional<QSet<QString>>, AutoSelectionResult>;

// The package names of a list text: one per line, trimmed, empty lines dropped, duplicates merged.
QSet<QString> parseAutoSelectionList(const QString& text);
// The list's file name: "proxy_<region>" for the include list, "direct_<region>" for the exclude list.
QString autoSelectionFileName(AppProxyMode mode, Region region);

// The published automatic lists of the per-app proxy.
class AutoSelectionRepository {
public:
    virtual ~AutoSelectionRepository() = default;
    // The list of `mode` (none: the list of the stored per-app mode; it must not be off) for
    // `region` (none: the routing region of the moment). Never fails: a failure is the result.
    virtual QCoro::Task<AutoSelectionFetch> getByAppProxyMode(std::optional<AppProxyMode> mode = std::nullopt,
                                                              std::optional<Region> region = std::nullopt) = 0;
};

class AutoSelectionRepositoryImpl final : public AutoSelectionRepository,
                                          private log::AppLogger<AutoSelectionRepositoryImpl> {
public:
    struct Deps {
        std::shared_ptr<DioHttpClient> http;
        // The directory of the list files, ending in "/".
        QString baseAddress;
        // Read at the moment of the call.
        std::function<std::optional<AppProxyMode>()> listMode;
        std::function<Region()> region;
    };

    explicit AutoSelectionRepositoryImpl(Deps deps) : _deps(std::move(deps)) {}

    QCoro::Task<AutoSelectionFetch> getByAppProxyMode(std::optional<AppProxyMode> mode = std::nullopt,
                                                      std::optional<Region> region = std::nullopt) override;

private:
    Deps _deps;
};

// The directory of the published list files (the build setting ZARVO_AUTO_SELECTION_LISTS_URL).
extern const state::Provider<QString> autoSelectionListsAddressProvider;
// The new-issue address of the lists' tracker (the build setting ZARVO_AUTO_SELECTION_ISSUE_URL).
extern const state::Provider<QString> autoSelectionIssueAddressProvider;
// Released with its last reader.
extern const state::Provider<std::shared_ptr<AutoSelectionRepository>> autoSelectionRepoProvider;

}  // namespace zarvo
