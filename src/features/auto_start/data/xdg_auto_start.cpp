/*
 * Starts the app at login through a desktop entry in the user's autostart folder. The file itself
 * is the only state: enabling writes it whole, disabling removes it, and the query reads it again
 * each time, so changes made by other programs are seen. Values pass through two layers of
 * escaping, first for the command line and then for the file format. The provider at the end
 * derives the file name from the app's name.
 */
#include "features/auto_start/data/xdg_auto_start.h"

#include "core/app_info/app_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace zarvo {

XdgAutoStart::XdgAutoStart(QString folder, QString fileName, QString appName, QStringList command)
    : _folder(std::move(folder)), _fileName(std::move(fileName)), _appName(std::move(appName)), _command(std::move(command)) {}

QString XdgAutoStart::systemFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules call for absolute paths, so a relative value is treated as
    // unset.
    if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("autostart"));
}

QString XdgAutoStart::filePath() const { return QDir(_folder).filePath(_fileName); }

bool XdgAutoStart::isEnabled() const {
    QFile file(filePath());
    // A missing file and one that cannot be opened both count as disabled.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    // Only the keys of the main group count; either switch turns the entry off.
    bool mainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        // Spaces around "=" are trimmed, so "Hidden = true" is recognised. A comment line such as
        // "#Hidden=true" gives the key "#Hidden" and matches nothing.
        const qsizetype equals = line.indexOf('=');
        if (!mainGroup || equals < 0) continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) return false;
    }
    return true;
}

// Quotes one argument for the Exec key. "/opt/My App/run" gets double quotes for its space,
// "/opt/app" stays as it is, and an empty argument becomes a pair of quotes, since it would
// otherwise vanish from the command.
QString desktopExecArgument(const QString& argument) {
    QString escaped = argument;
    // A single "%" starts a field code in Exec, so "100%" is written as "100%%".
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) {
                                 return reserved.contains(c);
                             });
    if (!needsQuotes) return escaped;
    QString quoted;
    for (QChar c : escaped) {
        // These four keep a special meaning inside double quotes and need a backslash there.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Escapes a text for a string value, so that it stays on one line and cannot begin another key.
QString desktopStringValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0) out += QStringLiteral("\\s");
        else out += c;
    }
    return out;
}

// The order of the layers matters: readers undo the string escapes first and the quoting second.
// The argument a$b becomes "a\$b" with its quotes, and then "a\\$b" in the file.
QString XdgAutoStart::entryText() const {
    QStringList exec;
    for (const auto& argument : _command) exec << desktopExecArgument(argument);
    QString name = _appName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + desktopStringValue(name) + QStringLiteral("\nExec=") +
           desktopStringValue(exec.join(QLatin1Char(' '))) + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

std::expected<void, QString> XdgAutoStart::enable() {
    if (!QDir().mkpath(_folder)) return std::unexpected(QStringLiteral("cannot create folder [") + _folder + QLatin1Char(']'));
    // QSaveFile writes to a temporary file and replaces the entry only in commit(), so a failure
    // leaves the old entry intact. A failed write() makes commit() fail, which is why its own
    // result is not checked.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) return std::unexpected(file.errorString());
    file.write(entryText().toUtf8());
    if (!file.commit()) return std::unexpected(file.errorString());
    return {};
}

std::expected<void, QString> XdgAutoStart::disable() {
    QFile file(filePath());
    // A missing file is a success, so disabling twice is no error.
    if (!file.exists() || file.remove()) return {};
    return std::unexpected(file.errorString());
}

const state::Provider<std::shared_ptr<AutoStartService>> autoStartServiceProvider(
    QStringLiteral("autoStartServiceProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> std::shared_ptr<AutoStartService> {
        // The app's details must be loaded before this provider is first read.
        const auto info = ref.watch(appInfoProvider).requireValue();
        QString base = info.name.toLower();
        // "My App" gives "my-app.desktop". A slash is replaced as well, so the name cannot lead
        // out of the folder. With another app name or rule, an entry written earlier is no longer
        // found.
        base.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("-"));
        if (base.isEmpty()) base = QStringLiteral("app");
        return std::make_shared<XdgAutoStart>(XdgAutoStart::systemFolder(), base + QStringLiteral(".desktop"), info.name,
                                              QStringList{QCoreApplication::applicationFilePath()});
    });

}  // namespace zarvo
