/*
 * Looks for newer releases on a timer, keeps the answer in the notifier's state and carries an
 * update through to a replaced app bundle. check streams the release JSON in, has
 * parseZarvoRelease turn it into a ZarvoUpdateInfo and publishes loading, data or error.
 * openDownload goes by the address: a ".dmg" runs through installMacOS, which downloads the image,
 * calls replaceBundle, aborts the connection and exits, while another permitted address is opened
 * outside the app. State changes are made on a fresh copy of the current state, so fields set
 * elsewhere during a wait survive.
 */
#include "features/tolvane/update/zarvo_update.h"

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "core/directories/owner_only.h"
#include "core/logger/logger.h"
#include "core/state/sleep.h"
#include "features/app_update/model/semantic_version.h"
#include "features/tolvane/update/release_http.h"
#include "features/window/notifier/window_notifier.h"
#include "utils/detached_task.h"
#include "utils/json_depth.h"
#include "utils/uri_utils.h"
#include "utils/with_timeout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zarvo {

namespace {

using ReleaseValue = state::AsyncValue<std::optional<ZarvoUpdateInfo>>;

const log::Logger& logger() { return log::Logger::bootstrap(); }

// The largest latest-release answer read.
constexpr qint64 kMaxReleaseBody = 4 * 1024 * 1024;
// A download whose body pauses this long is given up.
constexpr std::chrono::seconds kDownloadIdleLimit{60};

const QString kMoveFirst =
    QStringLiteral("Сначала перетащите «Зарво» в папку Программы и запустите оттуда — тогда обновление пройдёт само.");

QString installFailedHint(const QString& error) {
    return QStringLiteral("Не удалось обновить автоматически (") + error + QStringLiteral("). Скачайте dmg со страницы релиза.");
}

QString refusedAddress(const QString& url) {
    // Only the host is shown; the path and query stay out of the message.
    return QStringLiteral("адрес не из репозитория релизов: ") + QUrl(url).host();
}

// The text form of a JSON value: a text as it is, none as the empty text, anything else as JSON.
QString textOf(const nlohmann::json* value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

// The result points into `object` and is valid only while that value lives unchanged. A missing
// key gives a null pointer, a key holding JSON null a pointer to that null; textOf turns both into
// the empty text.
const nlohmann::json* field(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A version that may name files and folders.
bool isSafeVersion(const QString& version) {
    // The version becomes part of the image's file name and of the mount folder's name, where a
    // slash or ".." could lead to another folder. "1.4.0" passes, "1/4" and "1..4" do not.
    return !version.isEmpty() && !version.contains(QLatin1Char('/')) && !version.contains(QStringLiteral(".."));
}

}  // namespace

bool isNewerVersion(const QString& latest, const QString& current) {
    const auto a = SemanticVersion::parse(latest);
    const auto b = SemanticVersion::parse(current);
    // If either text does not parse, the answer is false, so a malformed tag never counts as an
    // update.
    return a && b && a->isNewerThan(*b);
}

bool ZarvoUpdateInfo::isNewer() const { return isNewerVersion(latest, current); }

QString ZarvoUpdateInfo::toString() const {
    return QStringLiteral("ZarvoUpdateInfo(latest: %1, current: %2, url: %3)").arg(latest, current, url);
}

// "v1.4.0-beta.2+57" loses the "v", then everything from the dash, and gives "1.4.0"; "1.4.0+57"
// is cut at the plus. A pre-release thus compares like the plain version it is named after.
QString zarvoReleaseVersion(const QString& tag) {
    QString version = tag;
    if (version.startsWith(QLatin1Char('v'))) version.remove(0, 1);
    if (const auto dash = version.indexOf(QLatin1Char('-')); dash >= 0) version.truncate(dash);
    if (const auto plus = version.indexOf(QLatin1Char('+')); plus >= 0) version.truncate(plus);
    return version;
}

std::optional<QString> zarvoDiskImageAsset(const nlohmann::json& assets) {
    for (const auto& asset : assets) {
        if (!asset.is_object()) continue;
        if (!textOf(field(asset, "name")).endsWith(QStringLiteral(".dmg"))) continue;
        const nlohmann::json* url = field(asset, "browser_download_url");
        // The first ".dmg" decides: when it has no address the search ends here and later images
        // are not tried.
        if (!url) return std::nullopt;
        return textOf(url);
    }
    return std::nullopt;
}

ZarvoUpdateInfo parseZarvoRelease(const QByteArray& body, const QString& current, const QString& releasePage) {
    // The depth is checked on the raw text, before any tree is built from it.
    if (jsonNestsDeeperThan(std::string_view(body.constData(), std::size_t(body.size()))))
        throw std::runtime_error("release answer " + jsonTooDeepText());
    nlohmann::json release;
    try {
        // The parser refuses text that is not valid UTF-8.
        release = nlohmann::json::parse(body.constData(), body.constData() + body.size());
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("release answer is not JSON: ") + error.what());
    }
    if (!release.is_object()) throw std::runtime_error("release answer is not an object");
    ZarvoUpdateInfo info;
    info.current = current;
    info.latest = zarvoReleaseVersion(textOf(field(release, "tag_name")));
    const nlohmann::json* assets = field(release, "assets");
    std::optional<QString> image;
    if (assets && !assets->is_null()) {
        // Missing or null assets only mean that there is no image; any other value that is not an
        // array makes the whole answer invalid.
        if (!assets->is_array()) throw std::runtime_error("release assets are not a list");
        image = zarvoDiskImageAsset(*assets);
    }
    // The image comes first, then the release's own page, then the page passed in. openDownload
    // later tells the cases apart by the ".dmg" ending.
    if (image) {
        info.url = *image;
    } else if (const nlohmann::json* page = field(release, "html_url"); page && !page->is_null()) {
        info.url = textOf(page);
    } else {
        info.url = releasePage;
    }
    return info;
}

std::optional<ZarvoUpdateInfo> ZarvoUpdateState::value() const {
    // Two kinds of absence become one here: no value in the async state, and a value that is
    // itself an empty optional.
    if (const auto* value = release.valueOrNull()) return *value;
    return std::nullopt;
}

bool ZarvoUpdateState::offersUpdate() const {
    const auto info = value();
    // An empty dismissedVersion differs from any version, so nothing is hidden at first.
    // Dismissing "1.4.0" hides that version alone; "1.5.0" is offered again.
    return info && info->isNewer() && info->latest != dismissedVersion;
}

QString ZarvoUpdateState::toString() const {
    return QStringLiteral("ZarvoUpdateState(release: %1, progress: %2, error: %3, dismissed: %4)")
        .arg(release.toString(), progress ? QString::number(*progress) : QStringLiteral("null"),
             error.value_or(QStringLiteral("null")), dismissedVersion.value_or(QStringLiteral("null")));
}

ZarvoUpdateState ZarvoUpdateNotifier::build(state::Ref& ref) {
    state::Scheduler& scheduler = ref.container().scheduler();
    // The timers hold the notifier weakly, so a pending check does not keep it alive.
    std::weak_ptr<ZarvoUpdateNotifier> weak = weak_from_this();
    _firstCheck = scheduler.schedule(kFirstCheck, [weak] {
        if (auto self = weak.lock()) startDetached(self->check());
    });
    schedulePeriodic();
    ref.onDispose([weak, &scheduler] {
        if (auto self = weak.lock()) {
            // The handles are read at disposal, so the periodic one cancelled is that of the
            // latest re-arming, not the one set in build.
            scheduler.cancel(self->_firstCheck);
            scheduler.cancel(self->_periodicCheck);
        }
    });
    return ZarvoUpdateState{};
}

void ZarvoUpdateNotifier::schedulePeriodic() {
    std::weak_ptr<ZarvoUpdateNotifier> weak = weak_from_this();
    _periodicCheck = ref().container().scheduler().schedule(kCheckEvery, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Each timer fires once, so the next is set before the check starts; a slow or failed
        // check cannot break the chain.
        self->schedulePeriodic();
        startDetached(self->check());
    });
}

QCoro::Task<std::optional<ZarvoUpdateInfo>> ZarvoUpdateNotifier::check() {
    auto self = shared_from_this();
    // One request at a time: a call during a running check returns the value known so far and does
    // not wait for the new one.
    if (state().release.isLoading()) co_return state().value();
    {
        ZarvoUpdateState next = state();
        next.release = ReleaseValue::loading().withPrevious(state().release);
        setState(std::move(next));
    }
    state::Container& container = ref().container();
    const AppAddresses addresses = container.read(appAddressesProvider);
    std::optional<ZarvoUpdateInfo> found;
    std::optional<state::AsyncError> failure;
    try {
        auto loadingInfo = state::future(container, appInfoProvider);
        const AppInfoEntity app = co_await loadingInfo;
        QByteArray body;
        bool tooLarge = false;
        StreamedGet request;
        request.url = addresses.latestRelease();
        request.headers = {{"user-agent", ("Zarvo/" + app.version).toUtf8()}, {"accept", "application/vnd.github+json"}};
        request.connectLimit = std::chrono::seconds(10);
        request.headLimit = std::chrono::seconds(15);
        request.onChunk = [&body, &tooLarge](const QByteArray& chunk) {
            body += chunk;
            // The limit is tested after appending, so the buffer can exceed 4 MiB by up to one
            // piece. Returning false makes streamGet throw, and the check ends as failed.
            tooLarge = body.size() > kMaxReleaseBody;
            return !tooLarge;
        };
        auto asking = streamGet(std::move(request));
        const StreamedResult answer = co_await asking;
        // The request sets no redirectAllowed, so a redirect arrives here as a plain status such
        // as 301 and fails the check.
        if (answer.status != 200) throw std::runtime_error("GitHub " + std::to_string(answer.status));
        if (!answer.complete) throw std::runtime_error(answer.error.toStdString());
        found = parseZarvoRelease(body, app.version, addresses.latestReleasePage().toString());
        logger().info(QStringLiteral("zarvo update: latest %1, current %2, newer=%3")
                          .arg(found->latest, found->current, found->isNewer() ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (...) {
        failure = state::AsyncError::fromCurrentException();
    }
    // The state is read again after the wait: a version dismissed or progress made in the meantime
    // must not be overwritten with the earlier copy.
    ZarvoUpdateState next = state();
    if (failure) {
        logger().warning(QStringLiteral("zarvo update: check failed: ") + failure->message);
        // The last known release goes along with the error, so a failed check does not take a
        // found update away; the caller still gets none.
        next.release = ReleaseValue::error(*failure, state().value());
        setState(std::move(next));
        co_return std::nullopt;
    }
    next.release = ReleaseValue::data(found);
    setState(std::move(next));
    co_return found;
}

void ZarvoUpdateNotifier::dismiss(QString version) {
    ZarvoUpdateState next = state();
    next.dismissedVersion = std::move(version);
    // Also replaces a loading or error state with plain data holding the value known so far.
    next.release = ReleaseValue::data(state().value());
    setState(std::move(next));
}

QCoro::Task<bool> ZarvoUpdateNotifier::openDownload() {
    auto self = shared_from_this();
    const std::optional<ZarvoUpdateInfo> info = state().value();
    if (!info) co_return false;
    if (info->url.endsWith(QStringLiteral(".dmg"))) {
        auto installing = installMacOS(*info);
        const bool installed = co_await installing;
        co_return installed;
    }
    // This rule covers addresses that are opened outside the app; a ".dmg" is checked against the
    // same rule inside installMacOS.
    if (!ref().read(releaseAddressRuleProvider)(QUrl(info->url))) {
        setError(installFailedHint(refusedAddress(info->url)));
        co_return false;
    }
    auto launching = UriUtils::tryLaunch(QUrl(info->url));
    const bool opened = co_await launching;
    co_return opened;
}

QCoro::Task<bool> ZarvoUpdateNotifier::installMacOS(ZarvoUpdateInfo info) {
    auto self = shared_from_this();
    // Nothing is awaited between this test and setting the flag, so a second call on the same
    // thread cannot slip in between. Once _stranded is true this return is always taken, and
    // nothing below can reset it.
    if (_installing || _stranded) co_return false;
    _installing = true;
    setError(std::nullopt);
    state::Container& container = ref().container();
    const auto system = container.read(bundleSystemProvider);
    const auto allowed = container.read(releaseAddressRuleProvider);
    const auto abortConnection = container.read(quitConnectionAbortProvider);
    const QUrl latestPage = container.read(appAddressesProvider).latestReleasePage();
    state::Scheduler& scheduler = container.scheduler();
    const std::optional<QString> executable = system->executablePath();
    const QString bundle = executable ? bundleOfExecutable(*executable) : QString();

    // Without an executable path the release page opens. With one, but run from "/Volumes/..." or
    // outside an ".app", the image's address opens instead, together with the hint to move the app
    // first.
    if (!executable || !isReplaceableBundle(bundle)) {
        _installing = false;
        // A system that never replaces the app gets the release page, not a disk image it cannot use.
        const QUrl target = executable ? QUrl(info.url) : latestPage;
        if (!allowed(target)) {
            setError(installFailedHint(refusedAddress(target.toString())));
            co_return false;
        }
        // Moving the app into the applications folder helps only where the app replaces itself.
        if (executable) setError(kMoveFirst);
        auto launching = UriUtils::tryLaunch(target);
        const bool opened = co_await launching;
        co_return opened;
    }

    std::optional<QString> failure;
    std::optional<QString> stranded;
    try {
        // Address and version are checked before the updates folder is emptied, so a refused
        // release changes nothing on disk.
        if (!allowed(QUrl(info.url))) throw BundleInstallError(refusedAddress(info.url));
        if (!isSafeVersion(info.latest)) throw BundleInstallError(QStringLiteral("недопустимая версия: ") + info.latest);
        // This empties the folder it returns, so it has to run before the download writes there.
        auto preparing = desktopUpdatesDir();
        const QString folder = co_await preparing;
        const QString image = QDir(folder).filePath(QStringLiteral("Zarvo-") + info.latest + QStringLiteral(".dmg"));
        auto downloading = download(info.url, image);
        co_await downloading;
        // download stops at 0.99; the full value is shown only once the finished file has its
        // final name.
        setProgress(1.0);
        auto replacing = replaceBundle(system, bundle, image, info.latest);
        co_await replacing;
    } catch (const BundleInstallError& error) {
        failure = QString::fromStdString(error.what());
        stranded = error.oldBundle;
    } catch (...) {
        failure = state::exceptionText(std::current_exception());
    }
    if (failure) {
        logger().warning(QStringLiteral("zarvo update: macOS install failed: ") + *failure);
        setError(installFailedHint(*failure));
        setProgress(std::nullopt);
        // The only copy of the old bundle must never meet the next attempt's clean-up.
        _stranded = stranded.has_value();
        _installing = false;
        co_return false;
    }

    // _installing stays true from here on, so no other install can begin while the process is on
    // its way out.
    logger().info(QStringLiteral("zarvo update: macOS bundle replaced, relaunching"));
    auto pausing = state::sleepFor(scheduler, kRelaunchDelay);
    co_await pausing;
    // No system proxy setting may be left pointing at the port of a process that is gone.
    try {
        auto abortTask = abortConnection();
        // An abort that hangs is given up at the limit and, like one that throws, only logged; the
        // exit goes ahead, because the relaunch is already under way.
        auto aborting = withTimeout(std::move(abortTask), WindowNotifier::kAbortLimit);
        co_await aborting;
    } catch (...) {
        logger().warning(QStringLiteral("error aborting connection on quit"), std::current_exception());
    }
    // On the native systems this asks the event loop to leave and returns, so the coroutine still
    // reaches its end.
    system->exit(0);
    co_return true;
}

QCoro::Task<> ZarvoUpdateNotifier::download(QString url, QString file) {
    auto self = shared_from_this();
    // The body is written under this name and renamed at the very end, so a file with the final
    // name has passed the checks below.
    const QString part = file + QStringLiteral(".part");
    const auto allowed = ref().read(releaseAddressRuleProvider);
    setProgress(0.0);
    std::exception_ptr failure;
    QFile out(part);
    try {
        // The permissions given to open apply only to a file it creates; setting them again covers
        // a ".part" that already existed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, owner_only::kFile) || !out.setPermissions(owner_only::kFile))
            throw std::runtime_error("cannot write " + part.toStdString() + ": " + out.errorString().toStdString());
        qint64 expected = -1;
        qint64 sum = 0;
        bool writeFailed = false;
        StreamedGet request;
        request.url = QUrl(url);
        request.headers = {{"user-agent", "Zarvo-updater"}};
        request.connectLimit = std::chrono::seconds(15);
        request.headLimit = std::chrono::seconds(30);
        request.idleLimit = kDownloadIdleLimit;
        // The rule that admitted the first address also judges each redirect, so the download
        // cannot be led to an address the rule refuses.
        request.redirectAllowed = allowed;
        request.onHead = [&expected](qint64 length) { expected = length; };
        request.onChunk = [this, &out, &sum, &expected, &writeFailed](const QByteArray& chunk) {
            // A short write, as on a full disk, stops the request: streamGet throws, and the
            // partial file is removed below.
            if (out.write(chunk) != chunk.size()) {
                writeFailed = true;
                return false;
            }
            sum += chunk.size();
            // With 200 bytes announced, 50 received give 0.25, and all 200 give 1.0, which is held
            // at 0.99. With no announced length the progress stays at 0.0.
            if (expected > 0) setProgress(std::clamp(static_cast<double>(sum) / static_cast<double>(expected), 0.0, 0.99));
            return true;
        };
        auto fetching = streamGet(std::move(request));
        const StreamedResult answer = co_await fetching;
        out.close();
        if (writeFailed) throw std::runtime_error("cannot write " + part.toStdString());
        if (answer.status != 200) throw std::runtime_error("HTTP " + std::to_string(answer.status));
        // An unknown length (-1) skips this test. With 100 announced and 80 received the error
        // reads "incomplete: 80/100".
        if (expected > 0 && expected != sum)
            throw std::runtime_error("incomplete: " + std::to_string(sum) + "/" + std::to_string(expected));
        if (!answer.complete) throw std::runtime_error(answer.error.toStdString());
        // QFile::rename does not overwrite, so an existing file of that name has to go first.
        QFile::remove(file);
        if (!QFile::rename(part, file)) throw std::runtime_error("cannot rename " + part.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Closed before the removal, since some systems refuse to delete an open file. The
        // original exception then goes on to the caller.
        out.close();
        QFile::remove(part);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<QString> ZarvoUpdateNotifier::desktopUpdatesDir() {
    auto loading = state::future(ref().container(), appDirectoriesProvider);
    const AppDirectories directories = co_await loading;
    const QString folder = QDir(directories.baseDir).filePath(QStringLiteral("updates"));
    (void)owner_only::makeFolder(folder);
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // isDir follows links, hence the second test: a link to a folder is removed as a link, and
        // the folder it points to keeps its contents.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    co_return folder;
}

void ZarvoUpdateNotifier::setProgress(std::optional<double> progress) {
    // Pieces arriving at an unchanged value, such as the capped 0.99, set no new state.
    if (state().progress == progress) return;
    ZarvoUpdateState next = state();
    next.progress = progress;
    setState(std::move(next));
}

void ZarvoUpdateNotifier::setError(std::optional<QString> error) {
    if (state().error == error) return;
    ZarvoUpdateState next = state();
    next.error = std::move(error);
    setState(std::move(next));
}

const state::NotifierProvider<ZarvoUpdateNotifier> zarvoUpdateProvider(QStringLiteral("zarvoUpdateProvider"),
                                                                      state::Lifetime::keepAlive);

const state::Provider<std::shared_ptr<BundleSystem>> bundleSystemProvider(
    QStringLiteral("bundleSystemProvider"), state::Lifetime::keepAlive, [](state::Ref&) { return BundleSystem::native(); });

const state::Provider<ReleaseAddressRule> releaseAddressRuleProvider(
    QStringLiteral("releaseAddressRuleProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> ReleaseAddressRule {
        // watch ties the rule to the addresses, so it is built anew when they change. The returned
        // function holds its own copy; a download already running keeps the rule it started with.
        const AppAddresses addresses = ref.watch(appAddressesProvider);
        return [addresses](const QUrl& url) { return addresses.isReleaseDownload(url); };
    });

}  // namespace zarvo
