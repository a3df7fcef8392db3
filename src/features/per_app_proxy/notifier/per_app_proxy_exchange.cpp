// The backup and sharing operations of `PerAppProxy`.

#include "core/dialog/dialog_service.h"
#include "core/model/error_object.h"
#include "core/exchange/exchange_operations.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "core/preferences/config_options.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "features/per_app_proxy/data/auto_selection_repository.h"
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QUrl>

#include <chrono>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

// The logger is built on the first call and lives until the program ends, so handing out a
// reference is sound even for work that suspends.
const log::Logger& exchangeLogger() {
    static const log::Logger logger(QStringLiteral("PerAppProxy"));
    return logger;
}

// The user's choices in both lists, as the store holds them.
std::expected<PerAppProxyBackup, QString> backupOf(AppProxyDataSource& store) {
    PerAppProxyBackup backup;
    // Each mode is paired with the half of `backup` it fills, so one loop serves both lists. The
    // pointers refer to the local `backup` and are used only while it is in scope.
    const std::pair<AppProxyMode, PerAppProxyBackupMode*> lists[] = {{AppProxyMode::include, &backup.include},
                                                                      {AppProxyMode::exclude, &backup.exclude}};
    for (const auto& [mode, list] : lists) {
        // The first failed read ends the function with its text, so a caller gets both lists
        // complete or none at all.
        auto selected = store.getPkgsByFlag(PkgFlag::userSelection, mode);
        if (!selected) return std::unexpected(selected.error().toString());
        auto deselected = store.getPkgsByFlag(PkgFlag::forceDeselection, mode);
        if (!deselected) return std::unexpected(deselected.error().toString());
        list->selected = std::move(*selected);
        list->deselected = std::move(*deselected);
    }
    return backup;
}

// Applies a backup read by `read`, written off the event loop; `success` is the notice of a done
// import.
QCoro::Task<exchange::StepResult> importBackup(std::shared_ptr<AppProxyDataSource> store,
                                               std::expected<PerAppProxyBackup, QString> read, QString success) {
    // A backup that could not be read stops here, before the store is touched, so bad input leaves
    // the stored choices as they were.
    if (!read) co_return std::unexpected(read.error());
    // The parameters are held by value in the coroutine, so the store and the backup stay
    // available while the import is suspended.
    auto importing = store->importPkgs(std::move(*read));
    const auto imported = co_await importing;
    if (!imported) co_return std::unexpected(imported.error().toString());
    co_return success;
}

QString importSuccess(const Translations& t) { return t.common().msg().import_().success(); }

QString fileTitle(const Translations& t, bool importing) {
    const auto& options = t.pages().settings().routing().generalOptions().perAppProxy().options();
    return importing ? options.import_().file() : options.export_().file();
}

// The new-issue address with its title and body, each percent-encoded as a query value.
QUrl issueUrl(const QString& address, const QString& title, const QString& body) {
    // Encoding each value keeps its characters from being read as URL syntax: "a | b" becomes
    // "a%20%7C%20b", a line feed becomes %0A, and an ampersand in the body cannot start another
    // parameter.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return QUrl(address + QStringLiteral("?title=") + encoded(title) + QStringLiteral("&body=") + encoded(body), QUrl::StrictMode);
}

}  // namespace

// The clipboard gets the bare document, which `importClipboard` reads with `fromDocument`. The
// file form has one more layer, so the two are not interchangeable.
QCoro::Task<bool> PerAppProxy::exportClipboard() {
    const auto store = ref().read(appProxyDataSourceProvider);
    // The callback holds its own share of the store and reads the choices when it is called, not
    // when the export is set up.
    auto run = exchange::toClipboard(ref().container(), exchangeLogger(), QStringLiteral("error exporting to clipboard"),
                                     [store]() -> exchange::StepResult {
                                         auto backup = backupOf(*store);
                                         if (!backup) return std::unexpected(backup.error());
                                         return backup->toDocument();
                                     });
    const bool done = co_await run;
    co_return done;
}

QCoro::Task<bool> PerAppProxy::exportFile() {
    const auto store = ref().read(appProxyDataSourceProvider);
    auto run = exchange::toFile(ref().container(), exchangeLogger(), QStringLiteral("error exporting per-app proxy selection to json file"),
                                [](const Translations& t) { return fileTitle(t, false); }, QStringLiteral("per_app_proxy.json"),
                                [store]() -> exchange::StepResult {
                                    auto backup = backupOf(*store);
                                    if (!backup) return std::unexpected(backup.error());
                                    // The file content is UTF-8, so it must be decoded as such for
                                    // names outside ASCII to survive the step through `QString`.
                                    return QString::fromUtf8(backup->toFileContent());
                                });
    const bool done = co_await run;
    co_return done;
}

QCoro::Task<bool> PerAppProxy::importClipboard() {
    const auto store = ref().read(appProxyDataSourceProvider);
    // The text is parsed and the success notice looked up before `importBackup` starts. Both are
    // passed by value, so the suspended import holds no reference to `text` or `t`.
    auto run = exchange::fromClipboardAwaited(
        ref().container(), exchangeLogger(), QStringLiteral("error importing from clipboard"),
        [store](const QString& text, const Translations& t) {
            return importBackup(store, PerAppProxyBackup::fromDocument(text), importSuccess(t));
        },
        exchange::WhenAbsent::fail);
    const bool done = co_await run;
    co_return done;
}

QCoro::Task<bool> PerAppProxy::importFile() {
    const auto store = ref().read(appProxyDataSourceProvider);
    // Same flow as the clipboard import, but `fromFileContent` first unwraps the outer JSON
    // string, matching what `exportFile` writes.
    auto run = exchange::fromFileAwaited(
        ref().container(), exchangeLogger(), QStringLiteral("error importing config options from json file"),
        [](const Translations& t) { return fileTitle(t, true); },
        [store](const QByteArray& bytes, const Translations& t) {
            return importBackup(store, PerAppProxyBackup::fromFileContent(bytes), importSuccess(t));
        },
        exchange::WhenAbsent::fail);
    const bool done = co_await run;
    co_return done;
}

// Gives true only once the issue page has been asked to open. No list, a failed fetch, nothing to
// share and a declined question all give false, while a failed read of the store is thrown.
QCoro::Task<bool> PerAppProxy::shareOnGithub() {
    if (!_mode) co_return false;
    const AppProxyMode mode = *_mode;
    // Everything needed from the container and from this object is taken before the first
    // `co_await`; the later steps work on these locals alone. The region is fixed here too, so the
    // fetched list and the issue title agree even if the preference changes meanwhile.
    state::Container* container = &ref().container();
    const auto store = container->read(appProxyDataSourceProvider);
    const auto repository = container->read(autoSelectionRepoProvider);
    const auto dialogs = container->read(dialogServiceProvider);
    const auto toasts = container->read(toastServiceProvider);
    const QString address = container->read(autoSelectionIssueAddressProvider);
    const Region region = container->read(ConfigOptions::region);
    auto loadingTexts = state::future(*container, translationsProvider);
    const std::shared_ptr<const Translations> texts = co_await loadingTexts;

    // Both arguments are given, so the comparison is with this object's own list and not with that
    // of the stored mode.
    auto fetching = repository->getByAppProxyMode(mode, region);
    const auto [published, result] = co_await fetching;
    // The repository has already logged the cause, so the operation ends here without throwing.
    if (result != AutoSelectionResult::success || !published) co_return false;
    const auto selected = store->getPkgsByFlag(PkgFlag::userSelection, mode);
    const auto deselected = store->getPkgsByFlag(PkgFlag::forceDeselection, mode);
    if (!selected) throw ErrorObject(selected.error().toString());
    if (!deselected) throw ErrorObject(deselected.error().toString());
    // Only real differences from the published list are kept. With a and b published, b and c
    // ticked, and a and d refused, `added` is c and `removed` is a: b is already listed and d
    // never was.
    QStringList added, removed;
    for (const QString& name : *selected)
        if (!published->contains(name)) added << name;
    for (const QString& name : *deselected)
        if (published->contains(name)) removed << name;
    // When each choice already matches the published list, a notice says so and the user is not
    // asked to confirm anything.
    if (added.isEmpty() && removed.isEmpty()) {
        toasts->showInfoToastFor(texts->pages().settings().routing().generalOptions().perAppProxy().autoSelection().toast().alreadyInAuto(), 5s);
        co_return false;
    }
    // This reference points into `texts`, whose shared pointer stays in the coroutine and keeps it
    // valid while the dialog is open.
    const auto& confirmation = texts->dialogs().confirmation().perAppProxy().shareOnGithub();
    auto asking = dialogs->showConfirmation(confirmation.title(), confirmation.msg(), texts->common().kContinue());
    const bool confirmed = co_await asking;
    if (!confirmed) co_return false;
    // `second` is the title of the mode's pair, so a region named xx with the include list gives
    // "xx | Proxy" in English.
    const QString title = EnumInfo<Region>::name(region) + QStringLiteral(" | ") + present(mode, *texts).second;
    // The fences need lines of their own, so that the issue shows the JSON as a code block with
    // its indentation kept.
    const QString body = QStringLiteral("```\n") + sharingBody(added, removed) + QStringLiteral("\n```");
    // The launch is detached and its outcome is not awaited, so the true below says that it was
    // started, not that a page opened.
    startDetached(UriUtils::tryLaunch(issueUrl(address, title, body)));
    co_return true;
}

}  // namespace zarvo
