#pragma once

#include "core/http_client/dio_http_client.h"
#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/app_update/model/app_update_failure.h"
#include "features/app_update/model/remote_version_entity.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

namespace zarvo {

class AppUpdateRepository {
public:
    virtual ~AppUpdateRepository() = default;
    // The newest release that is not a pre-release.
    virtual QCoro::Task<std::expected<RemoteVersionEntity, AppUpdateFailure>> getLatestVersion() = 0;
};

// Reads the release list (newest first) from the release API.
class AppUpdateRepositoryImpl final : public AppUpdateRepository, private log::InfraLogger<AppUpdateRepositoryImpl> {
public:
    AppUpdateRepositoryImpl(std::shared_ptr<DioHttpClient> httpClient, QUrl releaseList);

    // A status other than 200 or an empty body: logged, and a failure without error. Anything
    // else that goes wrong (the network, a release that cannot be read, no release that is not a
    // pre-release): a failure with the error. Releases after the one taken are not read.
    QCoro::Task<std::expected<RemoteVersionEntity, AppUpdateFailure>> getLatestVersion() override;

    // The first release of a release list's body that is not a pre-release; throws what cannot be
    // read (a body nested deeper than the bound of documents from outside included).
    static RemoteVersionEntity latestRelease(const QByteArray& body);

private:
    std::shared_ptr<DioHttpClient> _httpClient;
    QUrl _releaseList;
};

// Over the app's HTTP client and this build's release list (kept alive).
extern const state::Provider<std::shared_ptr<AppUpdateRepository>> appUpdateRepositoryProvider;

}  // namespace zarvo
