/*
 * Swaps an installed app bundle for the one inside a disk image by running system tools in
 * sequence through a BundleSystem. replaceBundle checks the running bundle's signature and makes a
 * private mount folder; swap then attaches, verifies, moves the old bundle aside, copies the new
 * one in and starts a detached relaunch shell. A failed step travels as a BundleInstallError,
 * which replaceBundle holds back until it has tried to detach the image, then rethrows.
 */
#include "features/tolvane/update/bundle_installer.h"

#include "core/state/async_value.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcoroprocess.h>

namespace zarvo {

namespace {

// A tool may take its time (a large image is checked while it is attached); this only keeps a
// hung one from holding the install for ever.
constexpr std::chrono::minutes kToolLimit{10};

// Tool "mv", argument "/A.app", exit code 1 and error output "denied" give "mv /A.app: exit 1,
// denied"; an empty argument or output is left out.
QString failureText(const QString& tool, const QString& argument, const ToolResult& result) {
    QString text = tool;
    if (!argument.isEmpty()) text += QLatin1Char(' ') + argument;
    const QString output = result.errorOutput.trimmed();
    text += QStringLiteral(": exit %1").arg(result.exitCode);
    if (!output.isEmpty()) text += QStringLiteral(", ") + output;
    return text;
}

// The first ".app" entry of the mounted image, by name.
std::optional<QString> bundleIn(const QString& mount) {
    const QDir dir(mount);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (name.endsWith(QStringLiteral(".app"))) return dir.filePath(name);
    return std::nullopt;
}

// The steps from the attach to the relaunch; throws BundleInstallError. `mounted` is set once the
// image may be attached, so that the caller detaches it.
QCoro::Task<> swap(std::shared_ptr<BundleSystem> system, BundleSystem::Tools tools, QString bundle, QString image,
                   QString mount, BundleSignature running) {
    auto attaching = system->run(tools.hdiutil, {QStringLiteral("attach"), image, QStringLiteral("-nobrowse"),
                                                 QStringLiteral("-quiet"), QStringLiteral("-mountpoint"), mount});
    const ToolResult attached = co_await attaching;
    if (attached.exitCode != 0) throw BundleInstallError(failureText(QStringLiteral("hdiutil"), QStringLiteral("attach"), attached));

    const auto found = bundleIn(mount);
    if (!found) throw BundleInstallError(QStringLiteral("в образе нет .app"));
    const QString fresh = *found;

    auto verifying = system->verify(fresh);
    const std::optional<BundleSignature> signature = co_await verifying;
    if (!signature) throw BundleInstallError(QStringLiteral("подпись нового приложения не прошла проверку"));
    // Both parts must match. replaceBundle has already refused an empty running team, so an ad-hoc
    // new bundle, whose team is empty, cannot pass as equal. Nothing installed has been touched up
    // to here.
    if (signature->team != running.team || signature->identifier != running.identifier)
        throw BundleInstallError(QStringLiteral("новое приложение подписано другим разработчиком"));

    const QString old = bundle + QStringLiteral(".old");
    // An existing ".old" folder has to go first: mv would put the bundle inside it instead of
    // renaming the bundle to that path.
    auto clearing = system->run(tools.rm, {QStringLiteral("-rf"), old});
    co_await clearing;

    auto moving = system->run(tools.mv, {bundle, old});
    const ToolResult moved = co_await moving;
    if (moved.exitCode != 0) throw BundleInstallError(failureText(QStringLiteral("mv"), bundle, moved));

    auto copying = system->run(tools.ditto, {fresh, bundle});
    const ToolResult copied = co_await copying;
    if (copied.exitCode != 0) {
        // The half-made copy is removed before the old bundle returns, as mv would otherwise move
        // the old one into it.
        auto removing = system->run(tools.rm, {QStringLiteral("-rf"), bundle});
        co_await removing;
        auto restoring = system->run(tools.mv, {old, bundle});
        const ToolResult restored = co_await restoring;
        const QString failure = failureText(QStringLiteral("ditto"), fresh, copied);
        if (restored.exitCode != 0)
            throw BundleInstallError(failure + QStringLiteral("; прежняя версия не вернулась на место и лежит в ") + old, old);
        throw BundleInstallError(failure);
    }

    // The result is not read, so a failure here does not undo a finished copy.
    auto unquarantining = system->run(tools.xattr, {QStringLiteral("-dr"), QStringLiteral("com.apple.quarantine"), bundle});
    co_await unquarantining;
    // replaceBundle detaches only after a failure, so a successful run lets go of the image here.
    // rmdir removes nothing but an empty folder.
    auto detaching = system->run(tools.hdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-quiet")});
    co_await detaching;
    QDir().rmdir(mount);

    // The paths reach the shell as its positional arguments, never inside its command text.
    const QStringList relaunch{QStringLiteral("-c"), QStringLiteral("sleep 1; \"$1\" -rf \"$2\"; \"$3\" -n \"$4\""),
                               QStringLiteral("zarvo-relaunch"), tools.rm, old, tools.open, bundle};
    // With sh -c the first argument after the text becomes $0, so rm is $1, the old bundle $2,
    // open $3 and the new bundle $4.
    if (!system->startDetached(tools.shell, relaunch))
        throw BundleInstallError(QStringLiteral("не удалось перезапустить приложение"));
}

}  // namespace

QCoro::Task<ToolResult> BundleSystem::run(QString program, QStringList arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    auto coro = qCoro(process);
    auto starting = coro.start(QIODevice::ReadOnly);
    const bool started = co_await starting;
    // -1 stands for an end without a usable exit code: not started, timed out or crashed. Callers
    // that test for nonzero catch all three.
    if (!started) co_return ToolResult{-1, process.errorString()};
    auto finishing = coro.waitForFinished(kToolLimit);
    const bool finished = co_await finishing;
    if (!finished) {
        process.kill();
        // This wait blocks the thread, for one second at most, to let the killed process be
        // reaped.
        process.waitForFinished(1000);
        co_return ToolResult{-1, QStringLiteral("timed out")};
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return ToolResult{code, QString::fromLocal8Bit(process.readAllStandardError())};
}

bool BundleSystem::startDetached(QString program, QStringList arguments) {
    return QProcess::startDetached(program, arguments);
}

// Works on the text alone: "/Applications/Zarvo.app/Contents/MacOS/Zarvo" loses "Zarvo", "MacOS"
// and "Contents" in three rounds and leaves "/Applications/Zarvo.app".
QString bundleOfExecutable(const QString& executable) {
    QString path = QDir::cleanPath(executable);
    for (int i = 0; i < 3; ++i) path = QFileInfo(path).path();
    return path;
}

bool isReplaceableBundle(const QString& bundle) {
    return bundle.endsWith(QStringLiteral(".app")) && !bundle.startsWith(QStringLiteral("/Volumes/"));
}

QCoro::Task<> replaceBundle(std::shared_ptr<BundleSystem> system, QString bundle, QString image, QString version) {
    const BundleSystem::Tools tools = system->tools();
    // A catch handler cannot co_await, so the error is kept here until the detach below has run.
    std::optional<BundleInstallError> failure;
    QString mount;
    try {
        // The running bundle must carry a developer team: an unsigned or ad-hoc build has nothing
        // to compare the new bundle's signature with.
        auto checking = system->verify(bundle);
        const std::optional<BundleSignature> running = co_await checking;
        if (!running || running->team.isEmpty())
            throw BundleInstallError(QStringLiteral("у этой сборки нет подписи разработчика"));
        // A fresh folder only this user can enter, with a name nobody can guess beforehand.
        QTemporaryDir folder(QDir(system->temporaryFolder()).filePath(QStringLiteral("zarvo-update-") + version +
                                                                      QStringLiteral("-XXXXXX")));
        // Automatic removal would delete the folder's contents recursively while an image may be
        // mounted there; rmdir takes its place.
        folder.setAutoRemove(false);
        if (!folder.isValid()) throw BundleInstallError(QStringLiteral("не удалось создать папку для образа"));
        // Set before the attach starts, so that an attach that fails or times out midway is
        // cleaned up too.
        mount = folder.path();
        auto swapping = swap(system, tools, bundle, image, mount, *running);
        co_await swapping;
    } catch (const BundleInstallError& error) {
        failure = error;
    } catch (...) {
        failure = BundleInstallError(state::exceptionText(std::current_exception()));
    }
    if (!failure) co_return;
    if (!mount.isEmpty()) {
        auto detaching = system->run(tools.hdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-quiet"), QStringLiteral("-force")});
        co_await detaching;
        QDir().rmdir(mount);
    }
    throw *failure;
}

}  // namespace zarvo
