// The shipped Brazilian Portuguese texts, read through the engine.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Checks the shipped Brazilian Portuguese texts, each test loading them through portuguese().
// After the check for completeness, quoted texts are compared by key, and typed accessors are used
// to test maps, inserted parameters and the spans of texts with links. The last tests cover
// plurals under the fallback rule and the keys whose text is the same as in English.
std::shared_ptr<const Translations> portuguese() { return test::loadShipped(AppLocale::ptBr); }

TEST(PortugueseTextsTest, GivesEveryKeyAndLoadsWithoutComplaint) { test::expectCompleteAndClean(AppLocale::ptBr); }

// Compares texts by key first, then looks at the maps that give a whole group of texts at once.
TEST(PortugueseTextsTest, Texts) {
    const auto pt = portuguese();
    ASSERT_TRUE(pt);
    test::expectTexts(*pt, {
        {u"pages.settings.routing.routeRule.rule.validPortRange",
         u"\"Porta\" ou \"Intervalo de Portas\" válido como\n80 ou 1:65000"},
        {u"dialogs.newVersion.msg", u"Uma nova versão do Zarvo está disponível. Deseja atualizar agora?"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Automático"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"Todos"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Sufixo de domínio"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"components.stats.speed", u"Velocidade"},
        {u"common.kContinue", u"Continuar"},
        {u"common.continue", u"<none>"},
        {u"pages.settings.chain.psiphon.regions.kIn", u"Índia (in)"},
        {u"pages.settings.chain.psiphon.regions.in", u"<none>"},
        {u"common.quit", u"Sair"},
        {u"common.exit", u"Sair"},
        {u"common.kcontinue", u"<none>"},
        // Texts that read as in English belong to the language all the same.
        {u"common.ok", u"OK"},
        {u"pages.proxies.title", u"Proxies"},
        {u"pages.settings.chain.levels.app.title", u"App"},
        {u"dialogs.proxyInfo.host", u"Host:"},
        {u"pages.settings.routing.generalOptions.balancerStrategy.stickySession", u"Sticky session"},
        // Two texts end in the blank before the version number.
        {u"dialogs.newVersion.currentVersion", u"Versão atual: "},
        {u"dialogs.newVersion.newVersion", u"Nova versão: "},
        // Keys sharing one text.
        {u"pages.profiles.msg.invalidUrl", u"URL inválida"},
        {u"pages.profileDetails.form.invalidUrl", u"URL inválida"},
        {u"errors.profiles.invalidUrl", u"URL inválida"},
        {u"components.stats.trafficTotal", u"Tráfego total"},
        {u"components.subscriptionInfo.total", u"Tráfego total"},
    });
    const auto& rule = pt->pages().settings().routing().routeRule().rule();
    const TextMap titles = rule.tileTitle();
    // Fatal, because front() and back() below must not be called on an empty list.
    ASSERT_EQ(titles.size(), 16);
    // The keys keep an order of their own: name comes first and domain_regex last, which
    // alphabetical order would not give.
    EXPECT_EQ(titles.keys().front(), QStringLiteral("name"));
    EXPECT_EQ(titles.keys().back(), QStringLiteral("domain_regex"));
    EXPECT_EQ(rule.protocol().size(), 7);
    EXPECT_EQ(rule.protocol().keys().front(), QString());
    EXPECT_EQ(rule.outbound().size(), 4);
    EXPECT_EQ(rule.network().size(), 3);
    test::expectAddressExamples(*pt, QStringLiteral(" ou "));
}

TEST(PortugueseTextsTest, ParametersAndLinks) {
    const auto pt = portuguese();
    ASSERT_TRUE(pt);
    EXPECT_EQ(pt->pages().proxies().delay().result(125), QString::fromUtf16(u"Latência: 125ms"));
    // The two amounts differ so that swapped arguments would show: the first is the consumed part,
    // the second the total.
    EXPECT_EQ(pt->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 GB"),
                                                                                  QStringLiteral("10 GB")),
              QString::fromUtf16(u"1 GB de 10 GB de tráfego consumido"));
    // The quote inside the host stays as it is, next to the quotes that belong to the sentence.
    EXPECT_EQ(pt->dialogs().confirmation().addProfileByDeepLinkWarning().message(QStringLiteral("a\"b")),
              QString::fromUtf16(u"Um link externo de \"a\"b\" está solicitando adicionar um novo perfil. Deseja importá-lo?"));

    // The link ends the sentence, so there are two spans and no empty one after it. Plain text is
    // a span with an empty link.
    EXPECT_EQ(pt->intro().termsAndPolicyCaution(linkTo("t")).spans(),
              (QList<RichSpan>{{QStringLiteral("Ao continuar, você concorda com os "), {}},
                               {QString::fromUtf16(u"Termos e Condições"), QStringLiteral("t")}}));
    // The blanks around a link belong to the plain spans beside it, so the link text itself has
    // none at its ends.
    EXPECT_EQ(pt->dialogs().warpLicense().description(linkTo("tos"), linkTo("privacy")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"O Cloudflare WARP é um provedor de VPN WireGuard gratuito. Ao "
                                                   u"ativar esta opção, você concorda com os "), {}},
                               {QString::fromUtf16(u"Termos de Serviço"), QStringLiteral("tos")},
                               {QStringLiteral(" e a "), {}},
                               {QString::fromUtf16(u"Política de Privacidade"), QStringLiteral("privacy")},
                               {QStringLiteral(" do Cloudflare WARP."), {}}}));
    const QList<RichSpan> info = test::expectCreditLine(*pt);
    // Guards the indexing below: the links are spans 1 and 3, with plain text at 0, 2 and 4.
    ASSERT_EQ(info.size(), 5);
    EXPECT_EQ(info[1].text, QString::fromUtf16(u"Código Aberto"));
    EXPECT_EQ(info[3].text, QString::fromUtf16(u"Licença"));
}

TEST(PortugueseTextsTest, PluralsTakeTheFallbackRuleWithItsNotice) {
    const auto pt = portuguese();
    ASSERT_TRUE(pt);
    // Only 1 takes the singular; 21 is plural in spite of its last digit. 24 hours stay "24 horas"
    // and are not turned into a day.
    test::expectPlurals(*pt, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 hora", u"1 dia"},
        {2, PluralForm::Other, u"2 horas", u"2 dias"},
        {5, PluralForm::Other, u"5 horas", u"5 dias"},
        {11, PluralForm::Other, u"11 horas", u"11 dias"},
        {21, PluralForm::Other, u"21 horas", u"21 dias"},
        {24, PluralForm::Other, u"24 horas", u"24 dias"},
        {100, PluralForm::Other, u"100 horas", u"100 dias"},
    });
}

TEST(PortugueseTextsTest, KeysReadingAsEnglish) {
    const auto t = portuguese();
    ASSERT_TRUE(t);
    const QString rule = QStringLiteral("pages.settings.routing.routeRule.rule.");
    const QString options = QStringLiteral("pages.settings.routing.generalOptions.");
    const QString inbound = QStringLiteral("pages.settings.inbound.");
    // Lists only what is particular to Portuguese. The keys that read as English in every language
    // come from a shared list and are joined below, so a key belongs in one list or the other.
    const QStringList own = {
        "common.appTitle", "common.ok", "common.url", "common.psiphon", "pages.proxies.title",
        rule + "outbound.proxy", options + "regions.cn", options + "balancerStrategy.roundRobin",
        options + "balancerStrategy.consistentHash", options + "balancerStrategy.stickySession",
        options + "perAppProxy.modes.proxy", inbound + "shortServiceModes.proxy",
        "pages.settings.chain.levels.app.title", "pages.settings.chain.psiphon.regions.pt",
        "components.subscriptionInfo.upload", "components.subscriptionInfo.download", "dialogs.proxyInfo.host",
        "dialogs.proxyInfo.ip", "dialogs.proxyInfo.asn", "dialogs.proxyInfo.download", "dialogs.proxyInfo.upload",
    };
    // The joined lists must match the keys found, so a text newly translated, or newly equal to
    // the English one, fails until the lists are updated.
    test::expectSameKeys(test::keysReadingAsEnglish(*t), test::keysEnglishInEveryLanguage() + own);
}

}  // namespace
}  // namespace zarvo
