#pragma once

#include "core/state/providers.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

namespace zarvo {

// The system's start-at-login switch for this application.
class AutoStartService {
public:
    virtual ~AutoStartService() = default;
    virtual bool isEnabled() const = 0;
    // The reason when the switch could not be changed.
    virtual std::expected<void, QString> enable() = 0;
    virtual std::expected<void, QString> disable() = 0;
};

// Start at login through a desktop entry in the XDG autostart folder
// ("$XDG_CONFIG_HOME/autostart", "~/.config/autostart" without it). An entry that is there counts
// as enabled, whoever wrote it, unless it is marked hidden or switched off by the desktop
// ("X-GNOME-Autostart-enabled=false", what the desktop's own switch writes).
class XdgAutoStart final : public AutoStartService {
public:
    // `fileName` without folder ("zarvo.desktop"); `command` is the program and its arguments.
    XdgAutoStart(QString folder, QString fileName, QString appName, QStringList command);

    // The folder from the environment.
    static QString systemFolder();

    bool isEnabled() const override;
    std::expected<void, QString> enable() override;
    std::expected<void, QString> disable() override;

    QString filePath() const;
    // The entry's text.
    QString entryText() const;

private:
    QString _folder;
    QString _fileName;
    QString _appName;
    QStringList _command;
};

// One argument of an Exec key, quoted and escaped by the Exec quoting rule (% written %%).
QString desktopExecArgument(const QString& argument);
// A string value of a desktop entry with its escapes: a backslash doubled, newline, tab and return
// as \n \t \r, a leading space as \s. An Exec line is quoted first, then escaped as a string.
QString desktopStringValue(const QString& text);

// For this app: "<name>.desktop" in the system's folder, starting the running program.
extern const state::Provider<std::shared_ptr<AutoStartService>> autoStartServiceProvider;

}  // namespace zarvo
