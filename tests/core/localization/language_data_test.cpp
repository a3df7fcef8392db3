// Languages other than English, read from the test data in tests/fixtures/i18n: own texts, the
// fallback to English, links read through the language, plural rules and broken data.

#include "core/localization/text_test_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

const QString& kFixtures = test::kTextFixtures;
using test::textOf;

std::shared_ptr<const Translations> load(AppLocale locale) { return test::loadTree(locale); }


TEST(LanguageDataTest, OwnTextsFirstThenEnglish) {
    const auto ru = load(AppLocale::ru);
    ASSERT_TRUE(ru);
    EXPECT_EQ(ru->locale(), AppLocale::ru);
    test::expectTexts(*ru, {
        // given by the language
        {u"common.appTitle", u"Зарво"},
        {u"common.auto", u"Авто"},
        {u"pages.about.termsAndConditions", u"Условия использования"},
        {u"pages.settings.routing.routeRule.rule.network.all", u"Все"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Суффикс домена"},
        // not given: English
        {u"common.ok", u"OK"},
        {u"pages.settings.routing.routeRule.rule.network.tcp", u"TCP"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"All"},
        // given in a form that does not fit the English tree: English
        {u"common.cancel", u"Cancel"},
        // links that would loop: English
        {u"common.start", u"Start"},
        {u"common.version", u"Version"},
        // keys the English tree does not have stay unknown
        {u"pages.unknownPage.title", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.network.icmp", u"<none>"},
    });
    EXPECT_EQ(ru->common().cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(ru->common().start(), QStringLiteral("Start"));
}

TEST(LanguageDataTest, MapsFollowTheEnglishEntriesAndOrder) {
    const auto ru = load(AppLocale::ru);
    ASSERT_TRUE(ru);
    const auto& rule = ru->pages().settings().routing().routeRule().rule();
    EXPECT_EQ(rule.network(), TextMap({{"all", QString::fromUtf16(u"Все")}, {"tcp", "TCP"}, {"udp", "UDP"}}));
    const TextMap titles = rule.tileTitle();
    EXPECT_EQ(titles.size(), 16);
    EXPECT_EQ(titles.entries().front(), TextMap::Entry("name", QString::fromUtf16(u"Имя")));
    EXPECT_EQ(titles.keys().indexOf("domain_suffixe"), 13);
    EXPECT_EQ(titles.value(u"domain_suffixe"), QString::fromUtf16(u"Суффикс домена"));
    EXPECT_EQ(titles.value(u"domain"), QStringLiteral("Domain"));
}

TEST(LanguageDataTest, LinkedTextsReadTheLanguage) {
    const auto ru = load(AppLocale::ru);
    ASSERT_TRUE(ru);
    // The language's own link embeds its own title; English links not given read its texts too.
    EXPECT_EQ(ru->dialogs().newVersion().msg(),
              QString::fromUtf16(u"Доступна новая версия Зарво. Хотите обновить сейчас?"));
    EXPECT_EQ(ru->pages().settings().chain().psiphon().regions().auto_(), QString::fromUtf16(u"Авто"));
    EXPECT_EQ(textOf(*ru, u"pages.settings.chain.psiphon.regions.auto"), QString::fromUtf16(u"Авто"));
    EXPECT_EQ(ru->pages().settings().routing().routeRule().rule().validPortRange(),
              QString::fromUtf16(u"Valid \"Port\" or \"Port Range\" like\n80 или 1:65000"));
    EXPECT_EQ(textOf(*ru, u"pages.settings.routing.routeRule.rule.validPortRange"),
              ru->pages().settings().routing().routeRule().rule().validPortRange());

    const auto fr = load(AppLocale::fr);
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->dialogs().newVersion().msg(),
              QStringLiteral("A new version of Zarvo is available. Would you like to update now?"));
    EXPECT_EQ(fr->pages().settings().chain().psiphon().regions().auto_(), QStringLiteral("Automatique"));
}

TEST(LanguageDataTest, UntranslatedSectionsReadEnglishThroughBothPaths) {
    const auto fr = load(AppLocale::fr);
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->dialogs().confirmation().profile().delete_().title(), QStringLiteral("Supprimer le profil"));
    const auto& add = fr->dialogs().confirmation().addProfileByDeepLinkWarning();
    EXPECT_EQ(add.title(), QStringLiteral("Add profile?"));
    EXPECT_EQ(add.message(QStringLiteral("x.test")),
              QStringLiteral("An external link from \"x.test\" is requesting to add a new profile. Do you want to import it?"));
    EXPECT_EQ(textOf(*fr, u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title"), QStringLiteral("Import route-rule?"));
    const auto message = (*fr)[u"dialogs.confirmation.addProfileByDeepLinkWarning.message"];
    ASSERT_TRUE(message && std::holds_alternative<TextFunction>(*message));
    EXPECT_EQ(std::get<TextFunction>(*message).call({{QStringLiteral("host"), TextArg("h")}}),
              add.message(QStringLiteral("h")));
}

TEST(LanguageDataTest, ParametersAndRichTextsOfTheLanguage) {
    const auto ru = load(AppLocale::ru);
    ASSERT_TRUE(ru);
    EXPECT_EQ(ru->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("%1")),
              QString::fromUtf16(u"Вы уверены, что хотите удалить правило \"%1\"?"));
    // Given with an unknown parameter or as another kind: English.
    EXPECT_EQ(ru->pages().profiles().activeProfileName(QStringLiteral("p")), QStringLiteral("Active profile name: \"p\"."));
    EXPECT_EQ(ru->pages().proxies().delay().result(7), QStringLiteral("Delay: 7ms"));
    // A rich text reads its linked link text through the language.
    EXPECT_EQ(ru->intro().termsAndPolicyCaution(linkTo("t")).spans().back(),
              (RichSpan{QString::fromUtf16(u"Условия использования"), QStringLiteral("t")}));
    // A rich text that leaves out one of its links: English.
    EXPECT_EQ(ru->intro().info(linkTo("a"), linkTo("b")).spans()[1], (RichSpan{"Open Source", "a"}));
}

TEST(LanguageDataTest, PluralsFollowTheLanguageRule) {
    const auto ru = load(AppLocale::ru);
    ASSERT_TRUE(ru);
    const auto& interval = ru->common().interval();
    const std::pair<qint64, const char16_t*> rows[] = {
        {0, u""},        {1, u"1 день"},    {21, u"21 день"},  {101, u"101 день"}, {2, u"2 дня"},
        {4, u"4 дня"},   {22, u"22 дня"},   {5, u"5 дней"},    {11, u"11 дней"},   {14, u"14 дней"},
        {20, u"20 дней"}, {25, u"25 дней"}, {111, u"111 дней"},
    };
    for (const auto& [n, text] : rows) {
        SCOPED_TRACE(n);
        EXPECT_EQ(interval.day(n), QString::fromUtf16(text));
    }
    const auto hour = (*ru)[u"common.interval.hour"];
    ASSERT_TRUE(hour && std::holds_alternative<TextFunction>(*hour));
    EXPECT_EQ(std::get<TextFunction>(*hour).call({{QStringLiteral("n"), TextArg(12)}}), QString::fromUtf16(u"12 часов"));
}

TEST(LanguageDataTest, FallbackRuleWritesItsNoticeOncePerCall) {
    const auto fa = load(AppLocale::fa);
    ASSERT_TRUE(fa);
    test::ConsoleCapture console;
    EXPECT_EQ(fa->common().interval().hour(0), QString());
    EXPECT_EQ(fa->common().interval().hour(3), QString::fromUtf16(u"3 ساعت"));  // the few form is not used
    EXPECT_EQ(fa->common().interval().day(1), QString::fromUtf16(u"1 روز"));      // no one form: the other form
    ASSERT_EQ(console.messages().size(), 3);
    for (const QString& line : console.messages())
        EXPECT_TRUE(line.contains(QStringLiteral("[fa]"))) << line.toStdString();

    // An English plural read on a French tree keeps the English rule: no notice.
    const auto fr = load(AppLocale::fr);
    console.clear();
    EXPECT_EQ(fr->common().interval().day(2), QStringLiteral("2 days"));
    EXPECT_TRUE(console.messages().isEmpty());
}

TEST(LanguageDataTest, MissingOrBrokenDataFailsTheLoad) {
    const QString broken = QDir(kFixtures).filePath(QStringLiteral("broken"));
    const std::tuple<AppLocale, QString, const char*> rows[] = {
        {AppLocale::zhTw, kFixtures, "missing"},
        {AppLocale::tr, broken, "not valid JSON"},
        {AppLocale::es, broken, "not an object"},
    };
    for (const auto& [locale, dir, why] : rows) {
        SCOPED_TRACE(appLocaleName(locale).toStdString());
        const auto tree = loadTranslations(locale, dir);
        ASSERT_FALSE(tree.has_value());
        EXPECT_EQ(tree.error().locale, locale);
        EXPECT_TRUE(tree.error().message.contains(QString::fromLatin1(why))) << tree.error().message.toStdString();
    }
    // English never depends on the folder.
    EXPECT_TRUE(loadTranslations(AppLocale::en, broken).has_value());
}

TEST(LanguageDataTest, LinksThatWouldGrowATextPastItsBoundAreDroppedWhenRead) {
    // Each key links the next one twice, so read out the first would be 2^23 times the last.
    const char* keys[] = {"appTitle", "start",    "version", "ok",   "cancel",    "kContinue",
                          "showMore", "showLess", "filter",  "all",  "pause",     "resume",
                          "clear",    "close",    "auto",    "manually", "name",  "url",
                          "add",      "clipboard", "addToClipboard", "scanQr", "free", "warp"};
    nlohmann::ordered_json common = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i + 1 < std::size(keys); ++i) {
        const nlohmann::ordered_json link{{"@ref", std::string("common.") + keys[i + 1]}};
        common[keys[i]] = {{"@linked", nlohmann::ordered_json::array({link, link})}};
    }
    common[keys[std::size(keys) - 1]] = std::string(100, 'x');
    test::TempHome home;
    QFile file(home.file(QStringLiteral("ru.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(nlohmann::ordered_json{{"common", common}}.dump()));
    file.close();

    test::LogCapture logs;
    const auto ru = test::loadTree(AppLocale::ru, home.path());
    ASSERT_TRUE(ru);
    // Texts longer than 64 K characters fall back to English; shorter ones keep their links.
    EXPECT_EQ(textOf(*ru, u"common.appTitle"), QStringLiteral("Zarvo"));
    EXPECT_EQ(textOf(*ru, u"common.close"), QStringLiteral("Close"));
    EXPECT_EQ(textOf(*ru, u"common.auto"), QString(51'200, QLatin1Char('x')));
    EXPECT_EQ(textOf(*ru, u"common.addToClipboard"), QString(800, QLatin1Char('x')));
    EXPECT_EQ(logs.lines().filter(QStringLiteral("grow too large")).size(), 14);
}

TEST(LanguageDataTest, EachLoadBuildsANewTree) {
    const auto a = load(AppLocale::ru);
    const auto b = load(AppLocale::ru);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(&a->common(), &b->common());
    EXPECT_EQ(a->common().appTitle(), b->common().appTitle());
}

}  // namespace
}  // namespace zarvo
