/*
 * Runs preference entries of many value types against a PreferencesStore and checks the stored
 * form, the fallback to the default, the write result and the log. Small factories, reader and
 * writer, hide the value type behind std::function, so that tables of cases can mix booleans,
 * enumerations, ranges, dates and sizes. The cases share one key, which has to be removed before
 * the next one runs. A read gives the default for a value it cannot convert or that the validator
 * refuses, while a refused write returns false. Later tests cover raw writes, sensitive values and
 * a store that cannot save.
 */
#include "core/preferences/preferences_entry.h"

#include "core/model/per_app_proxy_mode.h"
#include "core/model/region.h"
#include "support/log_capture.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/preferences_test_support.h"
#include "utils/validators.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// An enumeration stored by a key text that differs from its names.
enum class Strategy { automatic, preferIpv6, ipv4Only };
// automatic maps to a null QString, which Qt compares equal to the empty text, so a stored ""
// reads back as automatic and not as an unknown key.
QString strategyKey(Strategy s) {
    switch (s) {
    case Strategy::automatic: return QString();
    case Strategy::preferIpv6: return QStringLiteral("prefer_ipv6");
    case Strategy::ipv4Only: return QStringLiteral("ipv4_only");
    }
    return {};
}

}  // namespace

// The specialization has to sit in the namespace of the primary template, so the unnamed namespace
// is closed before it and opened again after it. It also has to come before the first use of
// EnumInfo<Strategy>. The names differ from the keys, preferIpv6 against prefer_ipv6, which lets a
// case show that a name is not accepted as a key.
template <>
struct EnumInfo<Strategy> {
    static constexpr std::array values{Strategy::automatic, Strategy::preferIpv6, Strategy::ipv4Only};
    static QString name(Strategy s) {
        return s == Strategy::automatic ? QStringLiteral("automatic")
                                        : s == Strategy::preferIpv6 ? QStringLiteral("preferIpv6") : QStringLiteral("ipv4Only");
    }
    static QString typeName() { return QStringLiteral("Strategy"); }
};

namespace {

const QString key = QStringLiteral("k");

// Builds an entry on the shared key from the options that carry its conversions and validator.
// Empty options leave the entry to store T without conversion, which a write case below shows to
// be refused for an enumeration.
template <class T, class P>
PreferencesEntry<T, P> entryOf(std::shared_ptr<PreferencesStore> store, T defaultValue, PreferenceOptions<T, P> o = {}) {
    return PreferencesEntry<T, P>(std::move(store), key, std::move(defaultValue), o.mapFrom, o.mapTo, o.validator);
}

// Each kind of entry, reading key "k" and giving the value's log text.
using Reader = std::function<QString(std::shared_ptr<PreferencesStore>)>;
// P is the stored type and defaults to T, for values that need no conversion. The lambda copies
// the default and the options, so a Reader can outlive the call that made it, and it builds a new
// entry on every read. describePreferenceValue turns the result into text, so that different value
// types can be compared in one table.
template <class T, class P = T>
Reader reader(T defaultValue, PreferenceOptions<T, P> o = {}) {
    return [=](std::shared_ptr<PreferencesStore> s) { return describePreferenceValue(entryOf<T, P>(s, defaultValue, o).read()); };
}

// Refuses numbers that isPort does not accept. The cases test the edges: 0 and 65536 are refused,
// 65535 is accepted.
PreferenceOptions<int> portValidator() {
    return {.validator = [](const int& p) { return isPort(QString::number(p)); }};
}

// warns separates two ways of falling back to the default: a port refused by the validator is
// silent, while a value of the wrong type logs a warning. A case that warns must have a stored
// value, because the loop dereferences stored without a check.
struct ReadCase {
    const char* kind;
    Reader read;
    std::optional<StoredValue> stored;  // nothing: the key is absent
    QString expected;
    bool warns;
};

class StoredFormsTest : public test::PreferencesTest {};

TEST_F(StoredFormsTest, EachKindReadsItsStoredFormAndFallsBackToItsDefault) {
    const auto boolean = reader<bool>(false);
    const auto port = reader<int>(12334, portValidator());
    const auto decimal = reader<double>(1.0);
    const auto text = reader<QString>(QStringLiteral("tlshello"));
    const auto list = reader<QStringList>(QStringList{QStringLiteral("x")});
    const auto region = reader<Region, QString>(Region::other, storedByName<Region>());
    const auto mode = reader<PerAppProxyMode, QString>(PerAppProxyMode::off, storedByName<PerAppProxyMode>());
    const auto strategy = reader<Strategy, QString>(
        Strategy::automatic, storedByKey<Strategy>({Strategy::automatic, Strategy::preferIpv6, Strategy::ipv4Only}, strategyKey));
    // The two range readers differ in the flag as well as the default: the empty text gives 10-30
    // with a warning in the first and an empty range without one in the second.
    const auto range = reader<OptionalRange, QString>(OptionalRange{10, 30}, storedAsRange(false));
    const auto rangeOrEmpty = reader<OptionalRange, QString>(OptionalRange{1, 3}, storedAsRange(true));
    const auto optionalText = reader<std::optional<QString>>(std::nullopt);
    const auto optionalRegion = reader<std::optional<Region>, QString>(std::nullopt, storedAsOptionalRegion());
    const auto seconds = reader<std::chrono::seconds, qint64>(std::chrono::seconds(600), storedAsSeconds<std::chrono::seconds>());
    // The date conversion turns unparsable text into none by itself, so no warning is logged,
    // unlike for a region name that is not a member.
    const auto when = reader<std::optional<QDateTime>, std::optional<QString>>(std::nullopt, storedAsOptionalDateTime());

    using S = StoredValue;
    const auto t = [](const char* s) { return S(QString::fromUtf8(s)); };
    // Types are matched strictly: the integer 2 is not taken for a double and gives the default 1,
    // and the text 8080 is not taken for a port. 1 << 40 is 1099511627776, above the largest
    // 32-bit int, and is refused instead of being cut down. A list is one text split at
    // semicolons, so "a;b;" has an empty third element, while the empty text gives a list with no
    // elements.
    const std::vector<ReadCase> cases{
        {"bool absent", boolean, std::nullopt, "false", false},
        {"bool", boolean, S(true), "true", false},
        {"bool held as text", boolean, t("true"), "false", true},
        {"bool held as integer", boolean, S(qint64(1)), "false", true},
        {"port absent", port, std::nullopt, "12334", false},
        {"port", port, S(qint64(8080)), "8080", false},
        {"port 0 refused by the validator", port, S(qint64(0)), "12334", false},
        {"port 65536 refused by the validator", port, S(qint64(65536)), "12334", false},
        {"port held as text", port, t("8080"), "12334", true},
        {"port held as double", port, S(8080.0), "12334", true},
        {"port beyond int", port, S(qint64(1) << 40), "12334", true},
        {"double", decimal, S(2.5), "2.5", false},
        {"double held as integer", decimal, S(qint64(2)), "1", true},
        {"text", text, t("1-3"), "1-3", false},
        {"text held as boolean", text, S(false), "tlshello", true},
        {"list of texts", list, t("a;b;"), "[a, b, ]", false},
        {"list of texts from the empty text", list, t(""), "[]", false},
        {"list held as integer", list, S(qint64(3)), "[x]", true},
        {"by name", region, t("cn"), "Region.cn", false},
        {"by name, not a member", region, t("xx"), "Region.other", true},
        {"by name, the text form is not a name", region, t("Region.cn"), "Region.other", true},
        {"by name, case matters", region, t("CN"), "Region.other", true},
        {"by name, held as integer", region, S(qint64(1)), "Region.other", true},
        {"by name, other enumeration", mode, t("exclude"), "PerAppProxyMode.exclude", false},
        {"by key", strategy, t("prefer_ipv6"), "Strategy.preferIpv6", false},
        {"by key, the empty key", strategy, t(""), "Strategy.automatic", false},
        {"by key, a name is no key", strategy, t("preferIpv6"), "Strategy.automatic", true},
        {"range", range, t("5-8"), "OptionalRange(min: 5, max: 8)", false},
        {"range, blanks around numbers", range, t(" 5 - 8 "), "OptionalRange(min: 5, max: 8)", false},
        {"range, lower bound only", range, t("5"), "OptionalRange(min: 5, max: null)", false},
        {"range, empty not allowed", range, t(""), "OptionalRange(min: 10, max: 30)", true},
        {"range, three pieces", range, t("1-2-3"), "OptionalRange(min: 10, max: 30)", true},
        {"range, not a number", range, t("a-b"), "OptionalRange(min: 10, max: 30)", true},
        {"range, empty allowed", rangeOrEmpty, t(""), "OptionalRange(min: null, max: null)", false},
        {"optional text absent", optionalText, std::nullopt, "null", false},
        {"optional text", optionalText, t("id-1"), "id-1", false},
        {"optional region, the empty text", optionalRegion, t(""), "null", false},
        {"optional region", optionalRegion, t("ir"), "Region.ir", false},
        {"optional region, not a member", optionalRegion, t("zz"), "null", true},
        {"duration in seconds", seconds, S(qint64(30)), "30s", false},
        {"date, unparsable text reads as none", when, t("yesterday"), "null", false},
        {"date", when, t("2024-01-05T13:45:00.000"), "2024-01-05T13:45:00.000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Clears what the case before left, so that an absent key really is absent. The log
        // capture starts only after the value is put, so that the count covers the read and not
        // the set-up.
        ASSERT_TRUE(store->remove(key));
        if (c.stored) put(key, *c.stored);
        test::LogCapture logs;
        EXPECT_EQ(c.read(store), c.expected);
        EXPECT_EQ(logs.records().size(), c.warns ? 1u : 0u) << logs.lines().join(u'\n').toStdString();
        if (c.warns) {
            const auto& r = logs.records()[0];
            EXPECT_EQ(r.level, log::Level::Warning);
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("error getting preference[k]: "))) << r.message.toStdString();
            // The key is named; the stored value is not.
            if (const auto* stored = std::get_if<QString>(&*c.stored); stored && !stored->isEmpty()) {
                // An empty stored text is kept out of this check, because every string contains
                // the empty string.
                EXPECT_FALSE(r.message.contains(*stored) || r.error->toString().contains(*stored)) << r.message.toStdString();
            }
        }
        // Reading never changes what is stored.
        EXPECT_EQ(store->get(key), c.stored);
    }
}

// The default of 600 s converts to 600000 ms without loss. On writing, 1900 ms becomes 1 whole
// second, not 2, so reading back gives 1000 ms and the fraction is lost in the round trip.
TEST_F(StoredFormsTest, DurationsReadAsThatManySecondsAndWriteWholeSecondsTruncated) {
    auto entry = entryOf<std::chrono::milliseconds, qint64>(store, std::chrono::seconds(600),
                                                           storedAsSeconds<std::chrono::milliseconds>());
    EXPECT_EQ(entry.read(), std::chrono::seconds(600));
    ASSERT_TRUE(entry.write(std::chrono::milliseconds(1900)));
    EXPECT_EQ(store->get(key), StoredValue(qint64(1)));
    EXPECT_EQ(entry.read(), std::chrono::seconds(1));
}

// stored has two uses: whether it holds a value is the expected result of write, and its content
// is what the store must hold afterwards.
struct WriteCase {
    const char* kind;
    std::function<bool(std::shared_ptr<PreferencesStore>)> write;
    std::optional<StoredValue> stored;  // nothing: the write fails and stores nothing
};

// Passes the value as the default too, since an entry needs one; the write cases check the stored
// form and not the default.
template <class T, class P = T>
std::function<bool(std::shared_ptr<PreferencesStore>)> writer(T value, PreferenceOptions<T, P> o = {}) {
    return [=](std::shared_ptr<PreferencesStore> s) { return entryOf<T, P>(s, value, o).write(value); };
}

TEST_F(StoredFormsTest, EachKindWritesItsStoredForm) {
    using S = StoredValue;
    const auto t = [](const char* s) { return S(QString::fromUtf8(s)); };
    const QDateTime local(QDate(2024, 1, 5), QTime(13, 45));
    // None is handled in two ways: an optional region becomes the empty text and the write
    // succeeds, while an optional text or date has no stored form for it and the write fails. A
    // Region without conversions fails as well, since nothing turns it into a QString. An upper
    // bound alone is written as "30", the same text as a lower bound alone. A whole size keeps one
    // decimal, so 868 becomes 868.0.
    const std::vector<WriteCase> cases{
        {"bool", writer<bool>(true), S(true)},
        {"int", writer<int>(65535, portValidator()), S(qint64(65535))},
        {"int refused by the validator", writer<int>(0, portValidator()), std::nullopt},
        {"double", writer<double>(0.5), S(0.5)},
        {"text", writer<QString>(QStringLiteral("local")), t("local")},
        {"list of texts", writer<QStringList>({QStringLiteral("a"), QStringLiteral("b")}), t("a;b")},
        {"by name", writer<Region, QString>(Region::tr, storedByName<Region>()), t("tr")},
        {"by key", writer<Strategy, QString>(Strategy::ipv4Only, storedByKey<Strategy>({Strategy::ipv4Only}, strategyKey)), t("ipv4_only")},
        {"enumeration without a stored form", writer<Region, QString>(Region::tr), std::nullopt},
        {"range", writer<OptionalRange, QString>(OptionalRange{10, 30}, storedAsRange(false)), t("10-30")},
        {"range, upper bound only", writer<OptionalRange, QString>(OptionalRange{std::nullopt, 30}, storedAsRange(false)), t("30")},
        {"optional text", writer<std::optional<QString>>(QStringLiteral("id")), t("id")},
        {"optional text, none", writer<std::optional<QString>>(std::nullopt), std::nullopt},
        {"optional region, none", writer<std::optional<Region>, QString>(std::nullopt, storedAsOptionalRegion()), t("")},
        {"optional date", writer<std::optional<QDateTime>, std::optional<QString>>(local, storedAsOptionalDateTime()), t("2024-01-05T13:45:00.000")},
        {"optional date, none", writer<std::optional<QDateTime>, std::optional<QString>>(std::nullopt, storedAsOptionalDateTime()), std::nullopt},
        {"size", writer<QSizeF, QString>(QSizeF(868, 668.5), storedAsSize()), t("868.0,668.5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without the removal, a refused write would leave the value of an earlier case in the
        // store, and the check that nothing is stored would fail.
        ASSERT_TRUE(store->remove(key));
        test::LogCapture logs;
        EXPECT_EQ(c.write(store), c.stored.has_value());
        EXPECT_EQ(store->get(key), c.stored);
        if (!c.stored) {
            // This must be ASSERT and not EXPECT, because back() on an empty list is undefined.
            ASSERT_FALSE(logs.records().empty());
            EXPECT_EQ(logs.records().back().level, log::Level::Warning);
        }
    }
}

// The update line is logged before the value is checked, so each refused write leaves two lines: a
// debug line with the attempt and a warning with the reason. The validator refuses 0, whereas none
// fails because it is not a type that can be stored. The log spells an optional QString as
// String?, so these texts depend on the type names used for logging.
TEST_F(StoredFormsTest, WriteLogsTheUpdateAndWhyItWasRefused) {
    auto port = entryOf<int, int>(store, 12334, portValidator());
    test::LogCapture logs;
    EXPECT_FALSE(port.write(0));
    auto none = entryOf<std::optional<QString>, std::optional<QString>>(store, std::nullopt);
    EXPECT_FALSE(none.write(std::nullopt));
    EXPECT_EQ(logs.lines(), (QStringList{
                                "[D] PreferencesEntry<int, int>: updating preference [k](int) to [0]",
                                "[W] PreferencesEntry<int, int>: invalid value [0] for preference [k](int)",
                                "[D] PreferencesEntry<String?, String?>: updating preference [k](String?) to [null]",
                                "[W] PreferencesEntry<String?, String?>: error updating preference[k]: Invalid Type",
                            }));
}

TEST_F(StoredFormsTest, SensitiveValuesStayOutOfTheLog) {
    // The last argument marks the value as sensitive. The two empty braces leave out the
    // conversions, because a QString is stored as it is.
    PreferencesEntry<QString> secret(store, key, QString(), {}, {}, [](const QString& s) { return !s.isEmpty(); }, true);
    test::LogCapture logs;
    EXPECT_TRUE(secret.write(QStringLiteral("hunter2")));
    EXPECT_FALSE(secret.write(QString()));
    EXPECT_FALSE(logs.anyContains(QStringLiteral("hunter2")));
    // One record comes from the accepted write and two from the refused one, so the log still
    // shows what happened, without the value.
    EXPECT_EQ(logs.records().size(), 3u);
}

// The result has two levels, and a caller has to look at both. An outer error means that the
// stored form could not be converted, an empty inner optional means that it was converted but
// refused by the validator, and an inner value means that it was written.
TEST_F(StoredFormsTest, WriteRawConvertsTheStoredFormOrGivesTheErrorToTheCaller) {
    auto range = entryOf<OptionalRange, QString>(store, OptionalRange{10, 30}, storedAsRange(false));
    auto written = range.writeRaw(StoredValue(QStringLiteral("2-8")));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, (OptionalRange{2, 8}));
    EXPECT_EQ(store->get(key), StoredValue(QStringLiteral("2-8")));

    auto bad = range.writeRaw(StoredValue(QStringLiteral("1-2-3")));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), QStringLiteral("Invalid range: 1-2-3"));
    EXPECT_FALSE(range.writeRaw(StoredValue(true)).has_value());  // not even a text

    auto port = entryOf<int, int>(store, 12334, portValidator());
    auto refused = port.writeRaw(StoredValue(qint64(0)));
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->has_value());  // converted, then refused by the validator
    // The text 80 is not parsed as a number, so the outer result is an error, unlike for the
    // integer 0 above.
    EXPECT_FALSE(port.writeRaw(StoredValue(QStringLiteral("80"))).has_value());
}

TEST_F(StoredFormsTest, RemoveDropsTheKeyAndAFailureIsOnlyLogged) {
    auto flag = entryOf<bool, bool>(store, false);
    ASSERT_TRUE(flag.write(true));
    flag.remove();
    EXPECT_FALSE(store->contains(key));
    ASSERT_TRUE(flag.write(true));

    // Putting a folder in place of the file makes saving fail while the open store object can
    // still be read.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));  // every save now fails
    test::LogCapture logs;
    flag.remove();
    // The default is false, so reading true shows that the failed removal left the value in the
    // store object. The read itself logs nothing, which keeps the count below at 1.
    EXPECT_TRUE(flag.read());
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_TRUE(logs.records()[0].message.startsWith(QStringLiteral("error removing preference[k]: ")));
    EXPECT_FALSE(flag.write(false));
    EXPECT_TRUE(logs.records().back().message.startsWith(QStringLiteral("error updating preference[k]: ")));
}

}  // namespace
}  // namespace zarvo
