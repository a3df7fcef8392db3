// The route-rule store over a real rule file, and the rules in the option document.

#include "features/route_rules/route_rules_test_env.h"
#include "features/settings/data/config_options.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvo {
namespace {

using test::RouteRulesTest;

// Follows the store and its file from nothing through adds, deletes and a reset. No file exists
// until the first add, deleting the last rule leaves a file of zero bytes, and only the reset
// removes the file. Each change is on disk when its call returns, which reopen() and onDisk() rely
// on.
TEST_F(RouteRulesTest, AddsNumberAndWriteTheFileWithEmptyMeaningZeroBytes) {
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(QFile::exists(ruleFile()));

    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("A"))));
    // The 42 is replaced by the number of rules already there, 1.
    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("B"), 42)));  // the store numbers it
    EXPECT_EQ(names(list()), (QStringList{QStringLiteral("0:A"), QStringLiteral("1:B")}));
    EXPECT_TRUE(list()[1].enabled());
    EXPECT_EQ(names(onDisk()), names(list()));

    ASSERT_TRUE(rules()->updateEnabled(false, 0));
    reopen();
    ASSERT_EQ(list().size(), 2u);
    // Presence has to survive the round trip: an explicit false must not come back as an unset
    // field.
    EXPECT_TRUE(list()[0].has_enabled());  // switched off, still stored
    EXPECT_FALSE(list()[0].enabled());

    ASSERT_TRUE(rules()->deleteRule(0));
    // Deleting order 0 again works because the first delete renumbered B from 1 to 0.
    ASSERT_TRUE(rules()->deleteRule(0));
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(QFile::exists(ruleFile()));
    // A message with no rules in it serialises to no bytes at all.
    EXPECT_EQ(QFileInfo(ruleFile()).size(), 0);
    // An empty file must load as an empty list and not be taken for a damaged one.
    reopen();
    EXPECT_TRUE(list().empty());

    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("C"))));
    ASSERT_TRUE(rules()->resetRules());
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(QFile::exists(ruleFile()));
    // Adding after a reset creates the file again and numbering restarts at 0.
    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("D"))));
    EXPECT_EQ(names(onDisk()), QStringList{QStringLiteral("0:D")});
    EXPECT_TRUE(toasts->errors.isEmpty());
}

TEST_F(RouteRulesTest, ImportedOrdersKeepTheirGapsUntilADeleteRenumbers) {
    ASSERT_TRUE(rules()->replaceAll({named(QStringLiteral("seven"), 7), named(QStringLiteral("five"), 5),
                                     named(QStringLiteral("nine"), 9)}));
    // The write step sorts by list order without renumbering.
    EXPECT_EQ(names(list()), (QStringList{QStringLiteral("5:five"), QStringLiteral("7:seven"), QStringLiteral("9:nine")}));
    // An add takes the count, so it sorts to the top.
    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("new"))));
    // Three rules are stored, so the new one gets order 3, which sorts before 5, 7 and 9.
    EXPECT_EQ(names(list()).first(), QStringLiteral("3:new"));
    // The argument is a list order, not an index. Removing 7 leaves 3, 5 and 9, which become 0, 1
    // and 2.
    ASSERT_TRUE(rules()->deleteRule(7));
    EXPECT_EQ(names(list()), (QStringList{QStringLiteral("0:new"), QStringLiteral("1:five"), QStringLiteral("2:nine")}));
    EXPECT_EQ(names(onDisk()), names(list()));

    // Every rule sharing a deleted order goes.
    ASSERT_TRUE(rules()->replaceAll({named(QStringLiteral("a"), 1), named(QStringLiteral("b"), 1), named(QStringLiteral("c"), 2)}));
    ASSERT_TRUE(rules()->deleteRule(1));
    EXPECT_EQ(names(list()), QStringList{QStringLiteral("0:c")});
    // An update of an order nobody has changes nothing.
    ASSERT_TRUE(rules()->updateRule(named(QStringLiteral("ghost"), 5)));
    // The update still reports success when no rule has the order, and the ghost is not added.
    EXPECT_EQ(names(list()), QStringList{QStringLiteral("0:c")});
    ASSERT_TRUE(rules()->updateRule(named(QStringLiteral("c2"), 0)));
    EXPECT_EQ(names(onDisk()), QStringList{QStringLiteral("0:c2")});
}

// The target index is counted while the moved rule is still in the list. Moving down, the rule
// therefore ends one place before it; moving up, it lands exactly on it.
TEST_F(RouteRulesTest, ReorderCountsTheNewIndexBeforeTheRemoval) {
    struct Case {
        int from, to;
        QString expected;
    };
    // From 0 to 4, removing a shifts the end to index 3, giving b c d a. From 1 to 3, b lands at
    // 2, giving a c b d. From 2 to 1, c goes to 1 unchanged.
    for (const auto& c : {Case{0, 4, QStringLiteral("b c d a")}, Case{3, 0, QStringLiteral("d a b c")},
                          Case{1, 3, QStringLiteral("a c b d")}, Case{2, 1, QStringLiteral("a c b d")}}) {
        // Every case starts from a b c d again, since the previous move was stored.
        ASSERT_TRUE(rules()->replaceAll({named(QStringLiteral("a"), 0), named(QStringLiteral("b"), 1),
                                         named(QStringLiteral("c"), 2), named(QStringLiteral("d"), 3)}));
        ASSERT_TRUE(rules()->reorder(c.from, c.to));
        QStringList order;
        for (const auto& r : list()) order << QString::fromStdString(r.name());
        EXPECT_EQ(order.join(u' '), c.expected) << c.from << "->" << c.to;
        // Each name reads as order:name, so four colons mean that no rule was lost or doubled.
        EXPECT_EQ(names(list()).join(u' ').count(u':'), 4);
        // The orders are rewritten to match the new positions, otherwise the next sort by order
        // would undo the move.
        for (std::size_t i = 0; i < list().size(); ++i) EXPECT_EQ(list()[i].list_order(), i);
    }
}

TEST_F(RouteRulesTest, ADamagedFileIsSetAsideAndTheListStartsEmpty) {
    {
        // The inner block closes both files, and so flushes them, before the store reads them.
        QFile file(ruleFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x0a\xff\xff\xff garbage");
        // A copy set aside before is kept: the new one gets a free name.
        QFile earlier(ruleFile() + QStringLiteral(".damaged"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier copy");
    }
    reopen();
    EXPECT_TRUE(list().empty());
    // The damaged file is moved, not copied, which leaves its place free for a new one.
    EXPECT_FALSE(QFile::exists(ruleFile()));
    // Gives a marker for a file that cannot be opened, so a missing file is not mistaken for an
    // empty one.
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(contents(ruleFile() + QStringLiteral(".damaged")), QByteArray("earlier copy"));
    EXPECT_EQ(contents(ruleFile() + QStringLiteral(".damaged-1")), QByteArray("\x0a\xff\xff\xff garbage"));
    // A dialog naming the kept file, as for the other damaged files, once the window is up.
    EXPECT_TRUE(toasts->errors.isEmpty());
    // The dialog is queued during loading and appears only once events run.
    test::drainEvents();
    ASSERT_EQ(confirmations->oks.size(), 1u);
    EXPECT_EQ(confirmations->oks[0].first, QStringLiteral("Saved data could not be read"));
    EXPECT_EQ(confirmations->oks[0].second, QStringLiteral("The saved rules could not be read. The damaged file was kept as "
                                                           "%1 and the rule list starts empty.")
                                                .arg(ruleFile() + QStringLiteral(".damaged-1")));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("route rule file could not be read, moved to [")));
    // The option document is built all the same.
    EXPECT_TRUE(container->read(settings::ConfigOptions::singboxConfigOptions).routeRule.json().empty());
    // With the damaged file out of the way, saving works again at once.
    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("fresh"))));
    EXPECT_EQ(names(onDisk()), QStringList{QStringLiteral("0:fresh")});
}

// A file that cannot be opened may still hold good rules, so unlike a damaged one it is neither
// moved nor replaced. The store lists nothing, reports it, and refuses changes until the file can
// be read.
TEST_F(RouteRulesTest, AFileThatCannotBeOpenedIsLeftAsItIsAndNothingIsWrittenOverIt) {
    const QString unreadable = QStringLiteral(
        "Saved rules could not be opened. The file was left as it is, and rule changes cannot be saved until it can be read");
    // A folder in the file's place cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(ruleFile()));
    reopen();
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(QFileInfo(ruleFile()).isDir());
    EXPECT_FALSE(QFileInfo::exists(ruleFile() + QStringLiteral(".damaged")));
    EXPECT_EQ(toasts->errors, QStringList{unreadable});
    ASSERT_TRUE(QDir(ruleFile()).removeRecursively());
    reopen();

    // A rule file its owner may write but not read.
    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("kept"))));
    QFile file(ruleFile());
    // The owner could still write here, so a refused add comes from the store's own rule and not
    // from the file's rights.
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
    toasts->errors.clear();
    // Nothing listed, the notice shown, and no write over the file.
    const auto refusesTheFile = [&] {
        reopen();
        // The errors are compared before the add is tried, so a message from the refused add
        // cannot disturb the comparison.
        return list().empty() && toasts->errors == QStringList{unreadable} &&
               !rules()->addRule(named(QStringLiteral("new"))).has_value();
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(refusesTheFile());
    } else {
        // The superuser reads any file: the file and its folder go to another user, and a child
        // that has become that user opens them.
        const uid_t other = 65534;
        // The folder changes hands too; otherwise the child's add could fail for lack of rights in
        // the folder, which would prove nothing.
        const QByteArray folder = QFile::encodeName(baseDir);
        ASSERT_EQ(::chown(folder.constData(), other, other), 0);
        ASSERT_EQ(::chown(QFile::encodeName(ruleFile()).constData(), other, other), 0);
        // Lets other users pass through each folder from the parent of baseDir up to the test's
        // home, so that the child can reach the file.
        for (QString up = QFileInfo(baseDir).path(); up.startsWith(home.path()); up = QFileInfo(up).path())
            ASSERT_EQ(::chmod(QFile::encodeName(up).constData(), 0711), 0);
        // Test failures recorded in the child stay in its memory, so it sends its answer as one
        // byte through this pipe.
        int answer[2];
        ASSERT_EQ(::pipe(answer), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(answer[0]);
            ::alarm(30);
            // Stays e unless both changes of identity succeed. The alarm ends a child that hangs,
            // and _exit skips the cleanup that belongs to the parent.
            char result = 'e';
            // The group goes first, because after giving up the superuser's id the process may no
            // longer change it.
            if (::setgid(other) == 0 && ::setuid(other) == 0) result = refusesTheFile() ? 'y' : 'n';
            (void)!::write(answer[1], &result, 1);
            ::_exit(0);
        }
        ::close(answer[1]);
        // The parent has closed its write end, so if the child dies without answering, read
        // returns 0 instead of waiting forever.
        char refused = 0;
        EXPECT_EQ(::read(answer[0], &refused, 1), 1);
        ::close(answer[0]);
        ::waitpid(pid, nullptr, 0);
        EXPECT_EQ(refused, 'y') << "e: the child could not give up its rights";
    }
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Once readable again the file still holds only the first rule, so none of the refused adds
    // reached it.
    EXPECT_EQ(names(onDisk()), QStringList{QStringLiteral("0:kept")});
    EXPECT_FALSE(QFileInfo::exists(ruleFile() + QStringLiteral(".damaged")));
}

TEST_F(RouteRulesTest, AFailedWriteIsReportedAndTheListKeepsWhatIsOnDisk) {
    ASSERT_TRUE(rules()->addRule(named(QStringLiteral("kept"))));
    // A folder where the file should be: the atomic write cannot replace it.
    ASSERT_TRUE(QFile::remove(ruleFile()));
    ASSERT_TRUE(QDir().mkpath(ruleFile()));
    const auto result = rules()->addRule(named(QStringLiteral("lost")));
    EXPECT_FALSE(result.has_value());
    // The list takes a change only after the write succeeded, so the lost rule never shows.
    EXPECT_EQ(names(list()), QStringList{QStringLiteral("0:kept")});
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to save rules")});
}

TEST_F(RouteRulesTest, TheOptionDocumentCarriesTheRulesAsProto3Json) {
    using settings::ConfigOptions;
    // Without rules the document is an empty object, with no rules key.
    EXPECT_EQ(container->read(ConfigOptions::singboxConfigOptions).routeRule.json(), nlohmann::ordered_json::object());
    config::Rule rule = named(QStringLiteral("LAN"));
    rule.set_outbound(config::direct);
    rule.add_rule_set("geoip-private");
    ASSERT_TRUE(rules()->addRule(rule));
    ASSERT_TRUE(rules()->updateEnabled(false, 0));
    const auto json = container->read(ConfigOptions::singboxConfigOptions).routeRule.json();
    // Order 0 and enabled false are written because they are set, enums appear by name, and keys
    // keep their proto spelling. An ordered_json comparison also checks the order of the keys.
    EXPECT_EQ(json, nlohmann::ordered_json::parse(
                        R"({"rules":[{"list_order":0,"enabled":false,"name":"LAN","outbound":"direct","rule_set":["geoip-private"]}]})"));
}

}  // namespace
}  // namespace zarvo
