#pragma once

// The updater: checks the repository's latest release 20 seconds after it is created and every 12
// hours, offers a newer version, and installs a macOS disk image in place (elsewhere, and when the
// app does not run from a bundle it may replace, the release page opens instead).

#include "core/state/async_value.h"
#include "core/state/providers.h"
#include "features/tolvane/update/bundle_installer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

struct ZarvoUpdateInfo {
    QString latest;
    QString current;
    // The release's disk image, or its web page when it has none.
    QString url;

    // Whether `latest` is greater than `current` as semantic versions; false when either does not
    // parse.
    bool isNewer() const;
    bool operator==(const ZarvoUpdateInfo&) const = default;
    QString toString() const;
};

// Whether `latest` is greater than `current` as strict semantic versions.
bool isNewerVersion(const QString& latest, const QString& current);

// The version of a release tag: one leading "v" removed, then cut before the first "-" and before
// the first "+".
QString zarvoReleaseVersion(const QString& tag);

// The download address of the first element of `assets` whose "name" ends with ".dmg"; none when
// there is none or that element has no "browser_download_url". Elements that are not objects are
// skipped.
std::optional<QString> zarvoDiskImageAsset(const nlohmann::json& assets);

// Reads the latest-release answer. Throws std::runtime_error when it is not strict UTF-8 JSON, not
// an object, or its "assets" is present and not a list. Without a disk image the address is the
// release's "html_url", else `releasePage`.
ZarvoUpdateInfo parseZarvoRelease(const QByteArray& body, const QString& current, const QString& releasePage);

struct ZarvoUpdateState {
    // The last check: loading and failed keep the previous value; none before any answer.
    state::AsyncValue<std::optional<ZarvoUpdateInfo>> release =
        state::AsyncValue<std::optional<ZarvoUpdateInfo>>::data(std::nullopt);
    // None while no install runs; 0 to 0.99 while downloading; 1 once downloaded.
    std::optional<double> progress;
    // The last install problem or hint.
    std::optional<QString> error;
    // Hidden on the home page until the process ends; held in memory only.
    std::optional<QString> dismissedVersion;

    // The value of the last check, kept through loading and failure.
    std::optional<ZarvoUpdateInfo> value() const;
    // Whether the home page offers the update.
    bool offersUpdate() const;
    bool operator==(const ZarvoUpdateState&) const = default;
    QString toString() const;
};

class ZarvoUpdateNotifier : public state::Notifier<ZarvoUpdateState>,
                            public std::enable_shared_from_this<ZarvoUpdateNotifier> {
public:
    static constexpr std::chrono::seconds kFirstCheck{20};
    static constexpr std::chrono::seconds kCheckEvery{43200};
    static constexpr std::chrono::milliseconds kRelaunchDelay{300};

    ZarvoUpdateState build(state::Ref& ref) override;

    // Asks for the latest release and sets the state; a call while a check runs gives the current
    // value and sends nothing. Never throws: a failure is the state's and gives none.
    QCoro::Task<std::optional<ZarvoUpdateInfo>> check();
    void dismiss(QString version);
    // Installs the release's disk image, or opens its page.
    QCoro::Task<bool> openDownload();
    // The in-place install; ends the process on success. A call while one runs gives false.
    QCoro::Task<bool> installMacOS(ZarvoUpdateInfo info);
    // Streams `url` into `file` through "<file>.part"; throws on failure, leaving no ".part".
    QCoro::Task<> download(QString url, QString file);
    // The "updates" folder of the application-support folder, created and emptied.
    QCoro::Task<QString> desktopUpdatesDir();

private:
    void setProgress(std::optional<double> progress);
    void setError(std::optional<QString> error);
    void schedulePeriodic();

    bool _installing = false;
    // Set when the old bundle could not be put back: no further install may touch it.
    bool _stranded = false;
    state::Scheduler::TaskId _firstCheck = 0;
    state::Scheduler::TaskId _periodicCheck = 0;
};

extern const state::NotifierProvider<ZarvoUpdateNotifier> zarvoUpdateProvider;

// The system the install runs on (the native one; tests give a stand-in).
extern const state::Provider<std::shared_ptr<BundleSystem>> bundleSystemProvider;

// Whether the updater may open or download an address that came from a release: https on the
// repository host or its download hosts. Tests allow their loopback server.
using ReleaseAddressRule = std::function<bool(const QUrl&)>;
extern const state::Provider<ReleaseAddressRule> releaseAddressRuleProvider;

}  // namespace zarvo
