// The log files on a real folder and the core's log from the stand-in core.

#include "features/log/data/log_repository.h"
#include "features/proxy/proxy_test_env.h"
#include "singbox/options/config_options.h"

#include <QFileInfo>

#include <algorithm>

namespace zarvo::test {
namespace {

// Tests the log repository from two sides. The LogFiles tests build a LogRepositoryImpl on a
// temporary folder, run init and look at the files it leaves; the CoreLogTest tests take the
// repository from the container, push lines through the core's control commands and compare what
// watchLogs delivers. The helper below returns a marker for a file that cannot be opened, because
// an empty array would look the same as a file that init has emptied.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void and leaves only this one, so after a failed open the
// test is marked as failed but its caller runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs init to its end with a null first argument, so the file work has to do without it. A task
// that does not end is reported by throwing, since ASSERT macros cannot be used in a function that
// returns a value.
LogResult<void> initAt(const QString& folder) {
    LogRepositoryImpl repository(nullptr, LogPathResolver{folder});
    auto out = awaitTask(repository.init());
    if (!out) throw std::runtime_error("init did not end");
    return *out;
}

TEST(LogFiles, InitEmptiesBothFilesOrCreatesThemWithTheirFolder) {
    TempHome home;
    const LogPathResolver existing{home.path()};
    // Both files get content first, so the empty arrays below show that init cut them and did not
    // merely leave them alone.
    write(existing.appFile(), "old app lines\n");
    write(existing.coreFile(), "old core lines\n");
    ASSERT_TRUE(initAt(home.path()).has_value());
    EXPECT_EQ(contents(existing.appFile()), QByteArray());
    EXPECT_EQ(contents(existing.coreFile()), QByteArray());

    // None of the three nested folders exists yet, so init has to create the whole chain before
    // the files.
    const LogPathResolver fresh{home.file(QStringLiteral("a/b/working"))};
    ASSERT_TRUE(initAt(fresh.directory).has_value());
    EXPECT_TRUE(QFileInfo(fresh.appFile()).isFile());
    EXPECT_TRUE(QFileInfo(fresh.coreFile()).isFile());
}

TEST(LogFiles, AFolderThatCannotBeMadeIsAFailure) {
    TempHome home;
    // A regular file in the place of a parent folder makes creating the folder fail whatever the
    // user's permissions are.
    write(home.file(QStringLiteral("blocker")), "a file where the folder should be");
    const auto out = initAt(home.file(QStringLiteral("blocker/working")));
    ASSERT_FALSE(out.has_value());
    EXPECT_TRUE(out.error().isUnexpected());
}

class CoreLogTest : public ProxyStackTest {
protected:
    std::shared_ptr<LogRepository> logs() { return container->read(logRepositoryProvider); }
    // The level travels by its name as text. A refused command marks the test as failed but only
    // leaves this helper, so a polling loop around it goes on.
    void push(const std::string& level, const std::string& text) {
        const auto answer = control({{"cmd", "pushLog"}, {"level", level}, {"message", text}});
        ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    }
};

TEST_F(CoreLogTest, WatchParsesTheCoreBufferAndClearEmptiesIt) {
    // Each snapshot replaces the list as a whole, because it carries the buffer and not just the
    // new lines.
    std::vector<LogEntity> last;
    auto subscription = logs()->watchLogs().listen({[&](LogResult<LogSnapshot> r) {
                                                        ASSERT_TRUE(r.has_value());
                                                        last = r->entries();
                                                    },
                                                    {},
                                                    {}});
    // The core's listener starts on its own threads, so a line pushed before it listens is never
    // streamed: push pairs until one has come through whole.
    const auto firstIn = [&] {
        return std::find_if(last.begin(), last.end(), [](const auto& e) { return e.message == QStringLiteral("first line"); });
    };
    ASSERT_TRUE(waitUntil([&] {
        push("ERROR", "first line");
        push("WARNING", "second line");
        // The condition is never true, so this simply keeps waiting for 50 ms and gives the pushed
        // lines time to arrive before they are looked for.
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        // The emptiness test must come first, as back() on an empty vector is undefined. Several
        // rounds may have left several pairs, so the first line may stand anywhere while the
        // second must be last.
        return !last.empty() && last.back().message == QStringLiteral("second line") && firstIn() != last.end();
    }));
    // Searched again after the wait, since every new snapshot invalidates iterators into the old
    // list.
    const auto first = firstIn();
    ASSERT_NE(first, last.end());
    EXPECT_EQ(first->level, LogLevel::error);
    EXPECT_EQ(last.back().level, LogLevel::warn);

    const auto cleared = awaitTask(logs()->clearLogs());
    // Two layers are checked: that the task ended at all, and that its result is a success.
    ASSERT_TRUE(cleared && cleared->has_value());
    EXPECT_TRUE(core()->logBuffer()->empty());
    subscription.close();
}

TEST_F(CoreLogTest, TheBufferComesAtOnceEvenEmptyAndANewLevelReachesTheRunningListener) {
    // The core may or may not have logged by now, so its state is noted before subscribing and an
    // empty list is demanded only if the buffer was empty.
    const bool emptyBefore = core()->logBuffer()->empty();
    // The optional tells "nothing delivered yet" from "an empty list delivered", which a plain
    // vector could not.
    std::optional<std::vector<LogEntity>> last;
    auto subscription = logs()->watchLogs().listen({[&](LogResult<LogSnapshot> r) {
                                                        ASSERT_TRUE(r.has_value());
                                                        last = r->entries();
                                                    },
                                                    {},
                                                    {}});
    // There is no wait before this check: the first snapshot has to arrive inside the listen call
    // itself.
    ASSERT_TRUE(last.has_value()) << "nothing came on subscribing";
    if (emptyBefore) {
        EXPECT_TRUE(last->empty());
    }

    // At the default level the core sends no info lines; from the new level on it does, without
    // a new subscription.
    ASSERT_EQ(container->read(singbox::ConfigOptions::logLevel), LogLevel::warn);
    ASSERT_TRUE(container->notifier(singbox::ConfigOptions::logLevel)->update(LogLevel::info));
    const auto arrived = [&] {
        return std::ranges::any_of(*last, [](const auto& e) { return e.message == QStringLiteral("info line"); });
    };
    // The line is pushed again in every round, because one sent before the new level takes effect
    // is not delivered later.
    ASSERT_TRUE(waitUntil([&] {
        push("INFO", "info line");
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        return arrived();
    }));
    subscription.close();
}

}  // namespace
}  // namespace zarvo::test
