// The build-time generator of the typed text tree, run on small data files: what it accepts and
// every fault it refuses.

#include "support/test_env.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Outcome of one generator process: its exit status and all it wrote to standard error. The
// refusal test searches the error text, so a row fails when the data is refused for another reason
// than the expected one.
struct GeneratorRun {
    int exitCode = -1;
    QString errors;
};

// Writes the bytes as en.json into the temporary home, runs the real generator binary on it and
// returns what it reported. The checks in here are EXPECT because ASSERT returns without a value
// and cannot be used in a function that returns one.
GeneratorRun generate(const test::TempHome& home, const QByteArray& data) {
    QFile file(home.file(QStringLiteral("en.json")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // The generator is a separate process, so the buffered bytes must reach the disk before it
    // starts; otherwise it could read a short or empty file.
    file.close();
    QProcess process;
    process.start(QStringLiteral(ZARVO_BIN_DIR "/text_tree_generator"),
                  {file.fileName(), home.subdir(QStringLiteral("out"))});
    EXPECT_TRUE(process.waitForFinished(30000));
    return GeneratorRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST(TextTreeGeneratorTest, WritesTypedSectionsAndTheKeyTable) {
    test::TempHome home;
    // One entry of each accepted kind, plus a nested section. "delete" is a C++ keyword, which is
    // why the member is expected as delete_.
    const GeneratorRun run = generate(home, R"({
      "common": {
        "title": "T",
        "delete": "D",
        "greet": {"@params": ["Hi ", {"@arg": "name"}, "!"]},
        "link": {"@linked": ["<", {"@ref": "common.title"}, ">"]},
        "kinds": {"@map": {"": "Any", "tcp": "TCP"}},
        "nested": {"count": {"@plural": {"one": [{"@arg": "n"}, " item"], "other": [{"@arg": "n"}, " items"]}}}
      }
    })");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile header(home.file(QStringLiteral("out/gen/translations.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(header.readAll());
    // The key count is 7 because a map counts by its entries: title, delete, greet, link and
    // nested.count give five, the two entries of kinds give two more. The two sections are common
    // and common.nested; the root is not counted.
    for (const char* expected : {"kTextKeyCount = 7;", "kTextSectionCount = 2;", "class TranslationsCommonEn {",
                                 "class TranslationsCommonNestedEn {", "class TranslationsSections {",
                                 "QString delete_() const;", "QString greet(const TextArg& name) const;",
                                 "TextMap kinds() const;", "QString count(qint64 n) const;",
                                 "const TranslationsCommonNestedEn& nested() const;"})
        EXPECT_TRUE(h.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("out/gen/translations.cpp"))));
}

TEST(TextTreeGeneratorTest, RefusesDataThatIsNotACompleteTree) {
    // Each row pairs faulty data with a fragment of the message it must cause.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"a": {"x": "1",)", "not valid JSON"},
        {R"(["a"])", "not an object"},
        {R"({"a": {"x": {"@linked": [{"@ref": "a.y"}]}}})", "unknown key a.y"},
        {R"({"a": {"x": {"@linked": [{"@ref": "a.y"}]}, "y": {"@linked": [{"@ref": "a.x"}]}}})", "cycle"},
        {R"({"a": {"p": {"@params": [{"@arg": "v"}]}, "x": {"@linked": [{"@ref": "a.p"}]}}})", "not a text"},
        {R"({"a": {"x": {"@plural": {"one": "1"}}}})", "\"other\" form"},
        {R"({"a": {"x": {"@plural": {"other": [{"@arg": "m"}]}}}})", "only insert n"},
        {R"({"a": {"x": {"@plural": {"several": "s", "other": "o"}}}})", "unknown plural form"},
        {R"({"a": {"x": {"@rich": [{"@link": "t", "text": "a"}, {"@link": "t", "text": "b"}]}}})", "more than once"},
        {R"({"a": {"x": {"@params": [{"@arg": "class"}]}}})", "reserved"},
        {R"({"a": {"x": {"@params": [{"@ref": "a.y"}]}, "y": "Y"}})", "unexpected piece"},
        {R"({"a": {"x": {"@bold": ["b"]}}})", "unknown kind"},
        {R"({"a": {"x": {"@params": [], "y": "z"}}})", "exactly one @ key"},
        {R"({"a": {"x": 5}})", "expected a text or an object"},
        {R"({"a": {"1x": "one"}})", "not a valid member name"},
        {R"({"a": {"x": "1", "x": "2"}})", "duplicate member name"},
        {R"({"x": "top"})", "root holds sections only"},
        {R"({"a": {"m": {"@map": {"k": 1}}}})", "a map entry must be a text"},
    };
    for (const auto& [data, why] : rows) {
        SCOPED_TRACE(data);
        // A new home for each row keeps output of an earlier run from deciding the file check
        // below.
        test::TempHome home;
        const GeneratorRun run = generate(home, data);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(why))) << run.errors.toStdString();
        // Refused data must leave no header behind, so a build cannot go on with a partial one.
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("out/gen/translations.h"))));
    }
}

}  // namespace
}  // namespace zarvo
