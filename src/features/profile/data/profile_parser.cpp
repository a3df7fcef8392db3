/*
 * Turns a subscription address or a pasted text into a row for the profile table. For a remote
 * profile the content is downloaded to a file and the lines in it that point elsewhere are
 * expanded; rowOf then reads header lines from the content, merges them with the response headers
 * and lets parse derive name, update interval and subscription figures. Adding yields an insert
 * row and updating an update row. The steps depend on each other through the file at the given
 * path, so it must be complete before rowOf runs. Failures, thrown ones included, come back as
 * ProfileFailure values.
 */
#include "features/profile/data/profile_parser.h"

#include "core/http_client/dio_http_client.h"
#include "features/profile/data/profile_mapping.h"
#include "features/profile/data/remote_lines_expander.h"
#include "features/profile/data/subscription_headers.h"
#include "utils/link_parser.h"
#include "utils/off_main_thread.h"
#include "utils/validators.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace zarvo {

namespace {

namespace sh = subscription_headers;

// Interval values beyond this many hours are not taken (they would not fit a duration).
constexpr qint64 maxIntervalHours = 1'000'000;

const log::Logger& parserLog() {
    static const log::Logger logger(QStringLiteral("ProfileParser"), log::Category::infrastructure);
    return logger;
}

// A header that came more than once is an array in the map and counts as absent here, just like
// one that is missing.
std::optional<QString> textHeader(const ProfileHeaders& headers, const char* name) {
    const auto it = headers.find(name);
    if (it == headers.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QByteArray readContentBytes(const QString& path) {
    QFile file(path);
    // Throws where the other helpers return a value; rowOf and parse call it inside a try block
    // that turns the exception into a failure.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the profile content: " + file.errorString().toStdString());
    return file.readAll();
}

QString readContent(const QString& path) { return QString::fromUtf8(readContentBytes(path)); }

// The last piece of a subscription address, without its query and fragment and without user
// information, so that no credential or access token becomes part of a profile's name.
QString lastUrlPiece(QString url) {
    url = url.trimmed();
    if (const qsizetype hash = url.indexOf(QLatin1Char('#')); hash >= 0) url.truncate(hash);
    if (const qsizetype query = url.indexOf(QLatin1Char('?')); query >= 0) url.truncate(query);
    if (const qsizetype scheme = url.indexOf(QLatin1String("://")); scheme >= 0) {
        const qsizetype authorityStart = scheme + 3;
        qsizetype authorityEnd = url.indexOf(QLatin1Char('/'), authorityStart);
        if (authorityEnd < 0) authorityEnd = url.size();
        const qsizetype at = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        if (at >= authorityStart) url.remove(authorityStart, at + 1 - authorityStart);
    }
    QString piece = url.section(QLatin1Char('/'), -1);
    static const QRegularExpression extension(QStringLiteral("\\.(json|yaml|yml|txt)[\\s\\S]*"));
    const auto match = extension.match(piece);
    if (match.hasMatch()) piece.remove(match.capturedStart(), match.capturedLength());
    return piece;
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

std::optional<db::Duration> hours(qint64 h) {
    // The range is tested before the conversion, because an overflow in the conversion itself
    // could not be detected afterwards.
    if (h > maxIntervalHours || h < -maxIntervalHours) return std::nullopt;
    return std::chrono::duration_cast<db::Duration>(std::chrono::hours(h));
}

ProfileFailure unexpectedFrom(const std::exception_ptr& error) {
    return ProfileFailure::unexpected(ErrorObject::fromException(error));
}

ProfileFailure unexpectedText(const QString& text) { return ProfileFailure::unexpected(ErrorObject(text)); }

}  // namespace

const QStringList& ProfileParser::recognisedHeaders() {
    // The names are in lower case, the form headerMap gives its keys.
    static const QStringList names{
        QStringLiteral("profile-title"),        QStringLiteral("content-disposition"),  QStringLiteral("subscription-userinfo"),
        QStringLiteral("profile-update-interval"), QStringLiteral("support-url"),   QStringLiteral("profile-web-page-url"),
        QStringLiteral("enable-warp"),          QStringLiteral("enable-psiphon"),       QStringLiteral("enable-fragment"),
    };
    return names;
}

ProfileParser::ProfileParser(Deps deps)
    : _client(std::move(deps.client)), _preferXrayCore(std::move(deps.preferXrayCore)), _clock(std::move(deps.clock)) {
    // When the dependencies bring no clock, the system time is used. From here on `_clock` can be
    // called without a check.
    if (!_clock) _clock = [] { return QDateTime::currentDateTime(); };
}

ProfileHeaders ProfileParser::headerMap(const HttpHeaders& headers) {
    ProfileHeaders map = ProfileHeaders::object();
    for (const auto& [rawName, rawValue] : headers.lines) {
        const std::string name = QString::fromLatin1(rawName).toLower().toStdString();
        // Bytes that are not valid UTF-8 become replacement characters here, so the values in the
        // map are valid text for JSON.
        const std::string value = QString::fromUtf8(rawValue).toStdString();
        // A name seen once holds a string, a repeated one an array in order of arrival: "X-A: 1",
        // "x-a: 2" and "x-a: 3" end as "x-a": ["1", "2", "3"].
        auto it = map.find(name);
        if (it == map.end()) {
            map[name] = value;
        } else if (it->is_array()) {
            it->push_back(value);
        } else {
            *it = ProfileHeaders::array({*it, value});
        }
    }
    return map;
}

// Gives a string without its quotes, an array as "[a, b]" with its items treated the same way, and
// anything else as its JSON text, such as "true" or "24". ProfileOverrideText compares and filters
// by this text.
QString ProfileParser::valueText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QStringList parts;
        for (const auto& item : value) parts << valueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return QString::fromStdString(value.dump());
}

std::optional<QString> ProfileParser::userAgent() const {
    // The preference is asked for at each call, so a change takes effect with the next download.
    // Without a result the download gets no agent of its own.
    if (!_preferXrayCore || !_preferXrayCore()) return std::nullopt;
    QString agent = _client->userAgent();
    agent.replace(QStringLiteral("Quarnel"), QStringLiteral("QuarnelX"));
    return agent;
}

// The parameters are taken by value because this is a coroutine: references to a caller's objects
// could dangle once it has been suspended.
QCoro::Task<ProfileResult<ProfileParser::Downloaded>> ProfileParser::downloadProfile(QString url, QString path,
                                                                          std::optional<CancelToken> cancelToken,
                                                                          bool strictLines) {
    try {
        // A caller without a token gets a fresh one that nobody else holds. The same token goes to
        // the download and to the expansion, so a cancel can reach either step.
        const CancelToken cancel = cancelToken.value_or(CancelToken());
        // The agent is settled once, so the lines fetched during the expansion are requested under
        // the same agent as the subscription itself, even if the preference changes in between.
        const std::optional<QString> agent = userAgent();
        auto download = _client->download(url.trimmed(), path, cancel, agent);
        auto downloaded = co_await download;
        if (!downloaded) {
            if (downloaded.error().kind == HttpFailureKind::cancel) co_return std::unexpected(ProfileFailure::cancelByUser());
            co_return std::unexpected(ProfileFailure::unexpected(ErrorObject(downloaded.error())));
        }
        // The expansion works on the file that the download has just written, and so has to wait
        // for it.
        auto expansion = RemoteLinesExpander::expand(cancel, _client, agent, path);
        auto expanded = co_await expansion;
        if (!expanded) co_return std::unexpected(unexpectedText(expanded.error()));
        if (expanded->cancelled) co_return std::unexpected(ProfileFailure::cancelByUser());
        // Single lines can fail although the expansion as a whole succeeded. With `strictLines`,
        // as in an update, this is a failure and no row is made from incomplete content; when a
        // profile is added, it is logged and the profile is made from what arrived.
        if (!expanded->failedLines.empty()) {
            const QString failures = expanded->describeFailures();
            if (strictLines)
                co_return std::unexpected(unexpectedText(
                    QStringLiteral("some lines of the subscription could not be downloaded:\n") + failures));
            logger().warning(QStringLiteral("lines of the subscription left empty"), failures);
        }
        // The headers are those of the subscription's own response; those of the expanded lines
        // are not passed on.
        co_return Downloaded{headerMap(downloaded->headers)};
    } catch (...) {
        co_return std::unexpected(unexpectedFrom(std::current_exception()));
    }
}

QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> ProfileParser::rowOf(ProfileEntity profile, QString path,
                                                                             std::optional<QString> content,
                                                                             std::optional<ProfileHeaders> remoteHeaders,
                                                                             bool inserting) const {
    // One time is taken for the whole row; parse stores it as the last update, in place of the one
    // the profile came with.
    const QDateTime now = _clock();
    try {
        // The header lines of the content and, for a local profile, the name of the content at
        // `path`, which the profile takes when nothing else names it.
        struct ContentFacts {
            ProfileHeaders headers;
            std::optional<QString> name;
        };
        // Read into a plain bool beforehand, so that the worker's lambda needs no access to
        // `profile`. The lambda owns copies of the path and the text for the same reason.
        const bool local = profile.isLocal();
        auto reading = onWorkerThread([path, content = std::move(content), local] {
            ContentFacts facts;
            if (local) {
                const QString atPath = readContent(path);
                // The two texts can differ for a local profile: headers come from the text as it
                // was given, if there is one, and the name comes from the file at `path`, whose
                // lines may have been expanded.
                facts.headers = sh::fromContent(content ? *content : atPath);
                facts.name = protocol(atPath);
            } else if (content) {
                facts.headers = sh::fromContent(*content);
            } else {
                // Only the lines that may carry headers become text: the text of a large
                // subscription would take twice its size again.
                facts.headers = sh::fromContentBytes(readContentBytes(path));
            }
            return facts;
        });
        ContentFacts facts = co_await reading;
        auto headers = sh::mergeAndValidate(facts.headers, remoteHeaders.value_or(ProfileHeaders::object()));
        ProfileChanges changes;
        changes.populatedHeaders = std::optional<ProfileHeaders>(std::move(headers));
        // Handing over the name found on the worker thread spares parse from reading the file
        // again on this one.
        auto parsed = parse(profile.copyWith(changes), path, now, facts.name);
        if (!parsed) co_return std::unexpected(parsed.error());
        // An insert row carries all the fields of the new profile; an update row leaves out its
        // id, type, active mark and URL.
        co_return inserting ? toInsertEntry(*parsed) : toUpdateEntry(*parsed);
    } catch (...) {
        co_return std::unexpected(unexpectedFrom(std::current_exception()));
    }
}

QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> ProfileParser::addRemote(std::optional<CancelToken> cancelToken,
                                                                                 QString profileId, QString tempPath,
                                                                                 QString url,
                                                                                 std::optional<UserOverride> userOverride) {
    auto download = downloadProfile(url, tempPath, std::move(cancelToken), /*strictLines=*/false);
    auto remoteHeaders = co_await download;
    if (!remoteHeaders) co_return std::unexpected(remoteHeaders.error());
    // The name stays empty here, because parse finds it from the headers or the address. The
    // active mark makes the new profile the active one when the row is stored.
    RemoteProfileEntity profile;
    profile.id = profileId;
    profile.active = true;
    profile.url = url;
    profile.lastUpdate = _clock();
    profile.userOverride = std::move(userOverride);
    // No text is passed, so rowOf takes the header lines from the downloaded file.
    auto row = rowOf(ProfileEntity(std::move(profile)), tempPath, std::nullopt, remoteHeaders->headers, /*inserting=*/true);
    co_return co_await row;
}

QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> ProfileParser::updateRemote(std::optional<CancelToken> cancelToken,
                                                                                    RemoteProfileEntity profile,
                                                                                    QString tempPath) {
    // The address is the stored one. The profile's user override travels along in `profile` and
    // takes part in parse again, so the user's own name and interval outlast an update.
    auto download = downloadProfile(profile.url, tempPath, std::move(cancelToken), /*strictLines=*/true);
    auto remoteHeaders = co_await download;
    if (!remoteHeaders) co_return std::unexpected(remoteHeaders.error());
    auto row = rowOf(ProfileEntity(std::move(profile)), tempPath, std::nullopt, remoteHeaders->headers, /*inserting=*/false);
    co_return co_await row;
}

QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>> ProfileParser::addLocal(QString content, QString profileId,
                                                                                QString tempPath) {
    // The caller must have written the content to `tempPath` already: the expansion works on that
    // file, and so does the search for a name. The token is a fresh one, so this step cannot be
    // cancelled from outside.
    auto expansion = RemoteLinesExpander::expand(CancelToken(), _client, userAgent(), tempPath);
    auto expanded = co_await expansion;
    if (!expanded) co_return std::unexpected(unexpectedText(expanded.error()));
    if (!expanded->failedLines.empty())
        logger().warning(QStringLiteral("lines of the content left empty"), expanded->describeFailures());
    LocalProfileEntity profile;
    profile.id = profileId;
    profile.active = true;
    profile.lastUpdate = _clock();
    // The headers of the text as given (not of the expanded file), without response headers.
    auto row = rowOf(ProfileEntity(std::move(profile)), tempPath, std::move(content), std::nullopt, /*inserting=*/true);
    co_return co_await row;
}

ProfileResult<db::ProfileEntriesCompanion> ProfileParser::offlineUpdate(const ProfileEntity& profile,
                                                                        const QString& path) const {
    // Nothing is downloaded: the row is derived again from the headers and the override that
    // `profile` holds. No content name is passed, so for a local profile that nothing else names,
    // parse reads the file at `path` on the calling thread.
    auto parsed = parse(profile, path, _clock());
    if (!parsed) return std::unexpected(parsed.error());
    try {
        return toUpdateEntry(*parsed);
    } catch (...) {
        return std::unexpected(ProfileFailure::unexpected());
    }
}

ProfileResult<ProfileHeaders> ProfileParser::populateHeaders(const QString& content,
                                                             const std::optional<ProfileHeaders>& remoteHeaders) {
    try {
        return sh::mergeAndValidate(sh::fromContent(content), remoteHeaders.value_or(ProfileHeaders::object()));
    } catch (...) {
        return std::unexpected(unexpectedFrom(std::current_exception()));
    }
}

// Derives the shown fields from the headers and the user override, and returns a new entity
// without changing `profile`. A header that cannot be read is logged and skipped, so it costs its
// own field and not the whole profile; a subscription address that cannot be read does end in a
// failure.
ProfileResult<ProfileEntity> ProfileParser::parse(const ProfileEntity& profile, const QString& path, const QDateTime& now,
                                                  const std::optional<QString>& contentName) {
    try {
        const ProfileHeaders headers = profile.populatedHeaders().value_or(ProfileHeaders::object());
        const std::optional<UserOverride>& userOverride = profile.userOverride();
        const RemoteProfileEntity* remote = profile.asRemote();

        // Name: the first source that gives one.
        QString name;
        if (userOverride && userOverride->name) name = *userOverride->name;
        // Each later source is tried while the name is still empty, so the order of these blocks
        // is the order of precedence: the user's name, the title header, the file name header, the
        // fragment of the address, then its last piece.
        if (name.isEmpty()) {
            if (auto title = textHeader(headers, "profile-title")) {
                auto read = sh::profileTitle(*title);
                if (read)
                    name = *read;
                else
                    parserLog().warning(QStringLiteral("ignoring header [profile-title]: ") + read.error());
            }
        }
        if (name.isEmpty()) {
            if (auto disposition = textHeader(headers, "content-disposition"))
                name = sh::contentDispositionFileName(*disposition);
        }
        if (remote) {
            // The address is checked even when a name has been found already, so a bad one is
            // refused in every case.
            const QUrl url(remote->url.trimmed(), QUrl::TolerantMode);
            if (!url.isValid()) return std::unexpected(unexpectedText(QStringLiteral("the subscription URL cannot be read")));
            if (name.isEmpty()) name = url.fragment(QUrl::FullyDecoded);
            if (name.isEmpty()) name = lastUrlPiece(remote->url);
        }
        // Whatever the source, a name from outside is stored without line breaks or reordering marks.
        name = cleanProfileName(name);
        // The test comes after the cleaning, which can leave nothing of a name. A name of spaces
        // alone also ends here: it is not empty, so it stopped the search above.
        if (isBlank(name))
            name = remote ? QStringLiteral("Remote Profile") : contentName ? *contentName : protocol(readContent(path));

        // A local profile is complete at this point; interval and figures belong to remote ones.
        if (!remote) {
            LocalProfileEntity local = *profile.asLocal();
            local.name = name;
            local.lastUpdate = now;
            return ProfileEntity(std::move(local));
        }

        // Update interval: the user's own, else the subscription's, unless switched off.
        std::optional<ProfileOptions> options;
        const bool disabled = userOverride && userOverride->isAutoUpdateDisable;
        // A positive number of hours from the user settles the matter, and the header is not
        // consulted even if hours() refuses the number. Zero, a negative number or none falls
        // through to the header.
        if (!disabled && userOverride && userOverride->updateInterval && *userOverride->updateInterval > 0) {
            if (auto interval = hours(*userOverride->updateInterval)) options = ProfileOptions{*interval};
        } else if (!disabled) {
            if (auto text = textHeader(headers, "profile-update-interval")) {
                auto read = sh::updateIntervalHours(*text);
                // A header that does not read and one that is out of range both leave the interval
                // unset; the warning tells them apart. A value of 24 is taken, one of 1,000,001 is
                // logged as out of range.
                std::optional<db::Duration> interval = read ? hours(*read) : std::nullopt;
                if (interval)
                    options = ProfileOptions{*interval};
                else
                    parserLog().warning(QStringLiteral("ignoring header [profile-update-interval]: ") +
                                        (read ? QStringLiteral("%1 hours is out of range").arg(*read) : read.error()));
            }
        }

        // Subscription figures, with their pages only when there are figures.
        std::optional<SubscriptionInfo> subInfo;
        if (auto text = textHeader(headers, "subscription-userinfo")) {
            QStringList problems;
            // Malformed parts are gathered in `problems` and logged; whether figures exist is
            // decided by the returned value alone.
            subInfo = sh::subscriptionInfo(*text, problems);
            if (!problems.isEmpty())
                parserLog().warning(QStringLiteral("ignoring malformed parts of header [subscription-userinfo]: ") +
                                    problems.join(QStringLiteral("; ")));
        }
        if (subInfo) {
            // A page address is taken when it passes as a URL; otherwise the field stays empty
            // without a warning.
            if (auto page = textHeader(headers, "profile-web-page-url"); page && isUrl(*page)) subInfo->webPageUrl = *page;
            if (auto support = textHeader(headers, "support-url"); support && isUrl(*support)) subInfo->supportUrl = *support;
        }

        // The copy keeps id, active mark, address, headers and override. Options and figures are
        // assigned even when empty, so values from an earlier update do not linger after the
        // subscription stops sending them.
        RemoteProfileEntity updated = *remote;
        updated.name = name;
        updated.lastUpdate = now;
        updated.options = options;
        updated.subInfo = subInfo;
        return ProfileEntity(std::move(updated));
    } catch (...) {
        return std::unexpected(unexpectedFrom(std::current_exception()));
    }
}

}  // namespace zarvo
