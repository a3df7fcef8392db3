#pragma once

#include "core/db/profile_entry.h"
#include "core/http_client/cancel_token.h"
#include "core/http_client/http_response.h"
#include "core/logger/logger.h"
#include "features/profile/data/profile_override_text.h"
#include "features/profile/data/profile_protocol.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_result.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class DioHttpClient;

// Turns a profile's source into a row ready for storage: it downloads a subscription into a file,
// expands the lines of that file that are subscription addresses themselves, reads the
// subscription headers (from the response and from header lines at the top of the content), and
// derives the name, the automatic-update interval and the subscription figures. Its class-level
// operations also give the display name of a content (`protocol`, from ProfileProtocol) and build
// and merge the override text that a profile adds to the core's option document
// (`profileOverride`, `applyProfileOverride`, `profileOverrideHelper`, from ProfileOverrideText).
class ProfileParser : public ProfileProtocol, public ProfileOverrideText, private log::InfraLogger<ProfileParser> {
public:
    // Whether downloads announce themselves as wanting the alternative core ("use-xray-core-when-
    // possible"); read at each download.
    using PreferXrayCore = std::function<bool()>;
    using Clock = std::function<QDateTime()>;

    // The nine recognised subscription headers, in their order.
    static const QStringList& recognisedHeaders();

    // What the parser is given when it is made (its provider fills it in).
    struct Deps {
        std::shared_ptr<DioHttpClient> client;
        PreferXrayCore preferXrayCore;
        // The time of the download's answer; the system clock when empty.
        Clock clock{};
    };

    explicit ProfileParser(Deps deps);

    const std::shared_ptr<DioHttpClient>& client() const { return _client; }

    // Downloads `url` into `tempPath` and makes the insert row of a new, active remote profile.
    QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> addRemote(std::optional<CancelToken> cancelToken,
                                                                      QString profileId, QString tempPath, QString url,
                                                                      std::optional<UserOverride> userOverride);
    // Downloads the stored profile's URL into `tempPath` and makes its update row. When a line of
    // the content that is itself an address cannot be downloaded, the update fails: a working
    // profile is not replaced by one with holes.
    QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> updateRemote(std::optional<CancelToken> cancelToken,
                                                                         RemoteProfileEntity profile, QString tempPath);
    // The insert row of a new, active local profile whose content (already written to `tempPath`)
    // is `content`.
    QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> addLocal(QString content, QString profileId,
                                                                     QString tempPath);
    // The update row of `profile` with the content at `path`, without downloading.
    ProfileResult<db::ProfileEntriesCompanion> offlineUpdate(const ProfileEntity& profile, const QString& path) const;

    // The profile with its name, last update, interval and figures derived again from its headers,
    // its user override and, for a local profile without a name, the content at `path` (whose
    // `protocol` name is `contentName` when the caller already knows it).
    static ProfileResult<ProfileEntity> parse(const ProfileEntity& profile, const QString& path,
                                              const QDateTime& now = QDateTime::currentDateTime(),
                                              const std::optional<QString>& contentName = std::nullopt);
    // The header lines at the top of `content` merged with the response's headers (which win), kept
    // to the recognised names with non-empty values.
    static ProfileResult<ProfileHeaders> populateHeaders(const QString& content,
                                                         const std::optional<ProfileHeaders>& remoteHeaders = std::nullopt);
    // Response headers as a header map: names in lower case, a header that came more than once as
    // the list of its values.
    static ProfileHeaders headerMap(const HttpHeaders& headers);
    // The text form of a header value ("true", "[a, b]").
    static QString valueText(const nlohmann::ordered_json& value);

private:
    // What a download yields (a JSON value inside a task result cannot stand alone).
    struct Downloaded {
        ProfileHeaders headers;
    };
    // Downloads the subscription into `path`, expands its remote lines and yields the response's
    // header map. With `strictLines`, a line that could not be downloaded fails the download.
    QCoro::Task<ProfileResult<Downloaded>> downloadProfile(QString url, QString path,
                                                               std::optional<CancelToken> cancelToken, bool strictLines);
    std::optional<QString> userAgent() const;
    // The profile with the merged headers of its content (`content`, or the file at `path`) and
    // the response, parsed, as an insert or an update row.
    // The content is read and scanned on a worker thread: it can be tens of megabytes.
    QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> rowOf(ProfileEntity profile, QString path,
                                                                  std::optional<QString> content,
                                                                  std::optional<ProfileHeaders> remoteHeaders,
                                                                  bool inserting) const;

    std::shared_ptr<DioHttpClient> _client;
    PreferXrayCore _preferXrayCore;
    Clock _clock;
};

}  // namespace zarvo
