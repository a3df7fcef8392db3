// Start at login for real: the desktop entry in a temporary XDG_CONFIG_HOME, the refresh that
// notices a change made behind the app's back, and the quoting of the Exec line.

#include "core/app_info/app_info.h"
#include "features/auto_start/data/xdg_auto_start.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/profile/subscription_server.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

// Runs the notifier against a temporary config folder and a clock that moves only when a test
// advances it, so the timed refresh can be checked without waiting.
class AutoStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = qgetenv("XDG_CONFIG_HOME");
        // Kept apart from the value because qgetenv returns an empty array both for an unset
        // variable and for an empty one, and TearDown must restore the right one of the two.
        _hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // Set before the container exists, so nothing built in it can pick up the user's real
        // autostart folder.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        AppInfoEntity info;
        info.name = QStringLiteral("Zarvo");
        container = std::make_unique<state::Container>(std::vector<state::Override>{appInfoProvider.overrideWithValue(info)},
                                                       &scheduler);
        ASSERT_TRUE(awaitTask(state::future(*container, appInfoProvider)).has_value());
        // The listener does nothing itself; holding the subscription keeps the notifier watched
        // for the whole test, including while the clock is advanced.
        view = container->listen(autoStartNotifierProvider, [](const auto&, const auto&) {});
        const auto first = awaitTask(state::future(*container, autoStartNotifierProvider));
        ASSERT_TRUE(first.has_value());
    }
    void TearDown() override {
        // The subscription goes before the container it came from, and both go before the variable
        // is restored, so the notifier never runs against the real folder.
        view.close();
        container.reset();
        if (_hadPrevious)
            qputenv("XDG_CONFIG_HOME", _previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Loading and error states both read as none, so a comparison with false passes only for a
    // real "off" and not for a failed read.
    std::optional<bool> value() {
        const auto v = container->read(autoStartNotifierProvider);
        return v.isData() ? std::optional<bool>(v.requireValue()) : std::nullopt;
    }
    QString entryPath() const { return home.file(QStringLiteral("autostart/zarvo.desktop")); }

    TempHome home;
    // The container holds a pointer to this scheduler, so it is declared first and destroyed last.
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
    state::Subscription view;

private:
    QByteArray _previous;
    bool _hadPrevious = false;
};

TEST_F(AutoStartTest, EnableWritesTheEntryWithTheProgramAndDisableRemovesIt) {
    EXPECT_EQ(value(), false);
    // The value and the file are checked right after the call, with no waiting: enable() has done
    // its work when it returns.
    container->notifier(autoStartNotifierProvider)->enable();
    EXPECT_EQ(value(), true);
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // Matching the line break on both sides pins the whole line: the program is the only argument,
    // with nothing after it.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + desktopExecArgument(QCoreApplication::applicationFilePath()) +
                              QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    entry.close();

    container->notifier(autoStartNotifierProvider)->disable();
    EXPECT_EQ(value(), false);
    // Switching off deletes the file; it does not leave an entry marked hidden.
    EXPECT_FALSE(QFile::exists(entryPath()));
}

TEST_F(AutoStartTest, AChangeBehindTheAppsBackShowsAtTheNextTick) {
    container->notifier(autoStartNotifierProvider)->enable();
    ASSERT_TRUE(QFile::remove(entryPath()));
    // The refresh comes every 900 seconds. At 899 the deleted file has not been noticed and the
    // old value stands; one second later it has.
    scheduler.advance(899s);
    EXPECT_EQ(value(), true);
    scheduler.advance(1s);
    EXPECT_EQ(value(), false);

    // Switched on from outside (the system's own settings write the entry), then marked hidden.
    ASSERT_TRUE(XdgAutoStart(home.file(QStringLiteral("autostart")), QStringLiteral("zarvo.desktop"), QStringLiteral("Zarvo"),
                             {QStringLiteral("/usr/bin/zarvo")})
                    .enable()
                    .has_value());
    // The entry above was written past the notifier, so its value stays off until this tick, at
    // 1800 seconds on the clock.
    scheduler.advance(900s);
    EXPECT_EQ(value(), true);
    {
        // The inner block closes the file before the clock moves, so the added line is on disk
        // when the tick reads it.
        QFile entry(entryPath());
        ASSERT_TRUE(entry.open(QIODevice::Append));
        entry.write("Hidden=true\n");
    }
    scheduler.advance(900s);
    EXPECT_EQ(value(), false);
}

TEST_F(AutoStartTest, AFolderThatCannotBeMadeLeavesTheValue) {
    // A plain file with the folder's name makes creating the folder impossible, whatever rights
    // the test runs with.
    QFile blocker(home.file(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    container->notifier(autoStartNotifierProvider)->enable();
    // The failed attempt leaves a readable "off", not an error state, which value() would return
    // as none.
    EXPECT_EQ(value(), false);
}

// The desktop's reading of an Exec value: the string escapes first, then the quoting rule, then
// the field codes ("%%" is a percent sign; any other code stays as written, e.g. "%u"). None when
// the value cannot be interpreted.
std::optional<QStringList> parseExec(const QString& value) {
    // Both layers of escaping are undone in turn. A single backslash in a path is four in the
    // file: this first loop turns four into two, and the quoted-argument loop below turns two into
    // one.
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            line += value[i];
            continue;
        }
        // A backslash at the very end escapes nothing, so the value is refused. The increment also
        // moves on to the character that selects the replacement.
        if (++i == value.size()) return std::nullopt;
        const QChar e = value[i];
        if (e == u's') line += u' ';
        else if (e == u'n') line += u'\n';
        else if (e == u't') line += u'\t';
        else if (e == u'r') line += u'\r';
        else if (e == u'\\') line += u'\\';
        else return std::nullopt;
    }
    // Characters that may stand only inside quotes. The space is not listed because it ends an
    // unquoted argument instead of spoiling it.
    static const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    QStringList args;
    qsizetype i = 0;
    while (i < line.size()) {
        // Runs of spaces are skipped as one separator, so only a quoted "" can yield an empty
        // argument.
        if (line[i] == u' ') {
            ++i;
            continue;
        }
        QString raw;
        if (line[i] == u'"') {
            // The loop has no condition of its own: it ends at the closing quote, or with none if
            // the line runs out first.
            for (++i;; ++i) {
                if (i == line.size()) return std::nullopt;
                if (line[i] == u'"') break;
                if (line[i] == u'\\') {
                    // The end of the line is tested before the character is read. After a valid
                    // escape, i stands on the escaped character, which is then added without its
                    // backslash.
                    if (++i == line.size() || !QStringLiteral("\"`$\\").contains(line[i])) return std::nullopt;
                } else if (line[i] == u'`' || line[i] == u'$') {
                    // Inside quotes a backquote or dollar sign must be escaped; a bare one makes
                    // the value invalid.
                    return std::nullopt;
                }
                raw += line[i];
            }
            // Step past the closing quote. Only a space or the end may follow, so "a"b is refused
            // and not joined into one argument.
            ++i;
            if (i < line.size() && line[i] != u' ') return std::nullopt;
        } else {
            for (; i < line.size() && line[i] != u' '; ++i) {
                if (reserved.contains(line[i])) return std::nullopt;
                raw += line[i];
            }
        }
        QString arg;
        for (qsizetype k = 0; k < raw.size(); ++k) {
            // In "50%%" the first percent sign sees the second, k moves on and one sign is added.
            // "%u" passes both tests and is copied as it is; a percent sign at the end or before
            // another letter gives none.
            if (raw[k] == u'%' && k + 1 < raw.size() && raw[k + 1] == u'%') ++k;
            else if (raw[k] == u'%' && (k + 1 == raw.size() || raw[k + 1] != u'u')) return std::nullopt;
            arg += raw[k];
        }
        args << arg;
    }
    return args;
}

QString execValueOf(const QString& entryPath) {
    QFile file(entryPath);
    // A missing file and a file without an Exec line both give an empty string. That parses to an
    // empty list, which no expected command equals, so the test fails there.
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec="))) return line.mid(5);
    return {};
}

// Program paths that the desktop must read back exactly.
const QStringList awkwardFolders{
    QStringLiteral("plain"),
    QStringLiteral("My Apps 50%"),
    QStringLiteral("cost $HOME `id`"),
    QStringLiteral("say \"hi\" it's"),
    QStringLiteral("back\\slash \\s \\\\ end\\"),
    QStringLiteral("tab\there;amp&(x)"),
    QStringLiteral("new\nline"),
};

TEST_F(AutoStartTest, ForAnyProgramPathTheDesktopReadsBackTheSameCommand) {
    for (const QString& folder : awkwardFolders) {
        SCOPED_TRACE(folder.toStdString());
        // The program does not have to exist: this test only writes the entry and reads it back.
        const QString program = home.file(folder + QStringLiteral("/zarvo"));
        XdgAutoStart entry(home.file(QStringLiteral("autostart")), QStringLiteral("zarvo.desktop"), QStringLiteral("Zarvo \\ Mine"),
                           {program, QStringLiteral("--silent")});
        ASSERT_TRUE(entry.enable().has_value());
        // Read from the written file and not from entryText(), so the encoding on disk is covered
        // as well.
        const QString exec = execValueOf(entry.filePath());
        // For the folder "My Apps 50%" the file must hold 50%% inside a quoted argument, which
        // parseExec() turns back into a single percent sign.
        EXPECT_EQ(parseExec(exec), (QStringList{program, QStringLiteral("--silent")})) << exec.toStdString();
        // Name passes only through the string escapes, so its backslash is doubled once, while in
        // Exec the quoting doubles it again.
        EXPECT_TRUE(entry.entryText().contains(QStringLiteral("\nName=Zarvo \\\\ Mine\n")));
    }
}

TEST_F(AutoStartTest, TheInstallScriptWritesAnEntryTheDesktopReadsBack) {
    const QString script = QStringLiteral(ZARVO_TEST_FIXTURES "/../../scripts/install-desktop-entry");
    for (const QString& folder : awkwardFolders) {
        SCOPED_TRACE(folder.toStdString());
        // Here the script receives the path of a real, executable file, so the folder has to
        // exist, awkward name and all.
        ASSERT_TRUE(QDir().mkpath(home.file(folder)));
        const QString program = home.file(folder + QStringLiteral("/zarvo"));
        QFile exe(program);
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        ASSERT_TRUE(exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QProcess install;
        // Starts from the inherited environment so that bash and its tools are found, then moves
        // the home, data and config folders into the temporary one so that nothing reaches the
        // user's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        install.setProcessEnvironment(env);
        install.start(QStringLiteral("bash"), {script, program});
        ASSERT_TRUE(install.waitForFinished(60000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

        const QString exec = execValueOf(home.file(QStringLiteral("data/applications/zarvo.desktop")));
        // The script adds "%u" as a real field code, to be left single, while a percent sign from
        // the folder name has to be doubled. This comparison tells the two apart.
        EXPECT_EQ(parseExec(exec), (QStringList{program, QStringLiteral("%u")})) << exec.toStdString();
    }
}

TEST_F(AutoStartTest, TheInstallScriptSaysWhenNoSchemeHandlerWasRegistered) {
    const QString script = QStringLiteral(ZARVO_TEST_FIXTURES "/../../scripts/install-desktop-entry");
    const QString program = home.file(QStringLiteral("zarvo"));
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    ASSERT_TRUE(exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // A PATH with only the tools the script needs, and a stand-in xdg-mime when asked for.
    const QString bin = home.subdir(QStringLiteral("bin"));
    // The links make bin a complete PATH of just these tools. bash is not among them, so run()
    // looks it up through the test's own PATH and starts it by its full path.
    for (const char* tool : {"dirname", "realpath", "mkdir", "cp", "cat"})
        ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QLatin1String(tool)), QDir(bin).filePath(QLatin1String(tool)))) << tool;
    const auto run = [&] {
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("PATH"), bin);
        install.setProcessEnvironment(env);
        install.start(QStandardPaths::findExecutable(QStringLiteral("bash")), {script, program});
        // The lambda returns a value, so the fatal ASSERT macros, which need a void function,
        // cannot be used here.
        EXPECT_TRUE(install.waitForFinished(60000));
        // Zero is expected in both runs: having no handler to register is something to report, not
        // a failure.
        EXPECT_EQ(install.exitCode(), 0);
        // Both streams are joined, so the checks do not depend on which one the script prints to.
        return install.readAllStandardOutput() + install.readAllStandardError();
    };
    const QByteArray none = run();
    EXPECT_TRUE(none.contains("installed ")) << none.toStdString();
    EXPECT_TRUE(none.contains("no scheme handler was registered")) << none.toStdString();

    QFile xdgMime(QDir(bin).filePath(QStringLiteral("xdg-mime")));
    ASSERT_TRUE(xdgMime.open(QIODevice::WriteOnly));
    // It does nothing but succeed, which is enough for the script to count the handler as
    // registered. Its interpreter is named by an absolute path, so the narrow PATH does not
    // matter.
    xdgMime.write("#!/bin/sh\nexit 0\n");
    xdgMime.close();
    ASSERT_TRUE(xdgMime.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray registered = run();
    EXPECT_TRUE(registered.contains("installed ")) << registered.toStdString();
    EXPECT_FALSE(registered.contains("no scheme handler")) << registered.toStdString();
}

TEST_F(AutoStartTest, AnEntryHiddenOrSwitchedOffByTheDesktopReadsAsOff) {
    const struct {
        const char* extra;
        bool enabled;
    } cases[] = {
        {"", true},
        {"X-GNOME-Autostart-enabled=false\n", false},
        {"X-GNOME-Autostart-enabled = false\n", false},
        {"Hidden=true\n", false},
        {"Hidden=false\n", true},
        // Keys of another group are not the entry's.
        {"[Desktop Action quit]\nHidden=true\nX-GNOME-Autostart-enabled=false\n", true},
    };
    // Each round replaces the whole file, then lets one refresh pass. The notifier starts off and
    // the first case expects on, which proves that the tick really read the file; the later "off"
    // cases then have a value to change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        QFile entry(entryPath());
        ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("autostart"))));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write(QByteArray("[Desktop Entry]\nType=Application\nName=Zarvo\nExec=/usr/bin/zarvo\n") + c.extra);
        entry.close();
        scheduler.advance(900s);
        EXPECT_EQ(value(), c.enabled);
    }
}

}  // namespace
}  // namespace zarvo::test
