// The Spanish texts as shipped, read through the engine: the texts with a value, a name or a
// layout, the operations, the plural forms under the Spanish rule, the keys equal to English and
// the Spanish text form as data checks.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Gives the shipped Spanish tree. The result is checked in each test before use, because a load
// that failed must end that test at once.
std::shared_ptr<const Translations> spanish() { return test::loadShipped(AppLocale::es); }

TEST(SpanishTextsTest, TextsByDottedKey) {
    const auto es = spanish();
    ASSERT_TRUE(es);
    test::expectTexts(*es, {
        {u"common.appTitle", u"Zarvo"},
        // keys English tells apart that share one Spanish text
        {u"common.ok", u"Aceptar"},
        {u"common.agree", u"Aceptar"},
        {u"common.quit", u"Salir"},
        {u"common.exit", u"Salir"},
        {u"pages.profileDetails.lastUpdate", u"Última actualización"},
        {u"dialogs.sortProfiles.sort.lastUpdate", u"Última actualización"},
        {u"components.stats.uplink", u"Subida"},
        {u"components.subscriptionInfo.upload", u"Subida"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Automático"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"Todos"},
        {u"pages.settings.routing.routeRule.rule.network.all", u"Todo"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Sufijo de dominio"},
        {u"pages.settings.routing.routeRule.rule.outbound.direct_with_fragment", u"Directo con Fragment"},
        {u"pages.settings.routing.generalOptions.regions.ir", u"Irán (ir)"},
        {u"pages.settings.chain.psiphon.regions.nl", u"Países Bajos (nl)"},
        {u"pages.settings.chain.levels.app.title", u"App"},
        {u"common.url", u"URL"},
        {u"pages.settings.general.title", u"General"},
        {u"pages.home.title", u"Inicio"},
        {u"dialogs.warpLicense.title", u"Consentimiento de Cloudflare WARP"},
        {u"dialogs.psiphonLicense.title", u"Acuerdo de licencia de Psiphon"},
        {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"¿Añadir perfil?"},
        {u"dialogs.windowClosing.alertMessage", u"¿Ocultar o salir de la aplicación?"},
        {u"connection.connecting", u"Conectando..."},
        // the two texts in the formal form
        {u"common.msg.export.clipboard.contentTooLarge", u"Contenido demasiado grande. Use la exportación a archivo en su lugar"},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"Importar reglas de enrutamiento desde fuentes no confiables puede ser un riesgo de seguridad\n"
         u"Solo continúe si confía en este enlace"},
        // spaces, colons and line breaks where English has them
        {u"dialogs.newVersion.currentVersion", u"Versión actual: "},
        {u"dialogs.newVersion.newVersion", u"Nueva versión: "},
        {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"Estás a punto de visitar:"},
        {u"dialogs.proxyInfo.fullTag", u"Etiqueta completa:"},
        {u"dialogs.proxyInfo.isGroup", u"Es un grupo"},
        {u"pages.settings.routing.predefinedRules.bypassLan.description", u""},
        {u"pages.settings.routing.routeRule.empty",
         u"No se han añadido reglas todavía\n\nToca el botón + para crear una nueva regla o elige de las reglas predefinidas"},
        {u"dialogs.noActiveProfile.msg",
         u"Para empezar, añade un perfil de conexión que incluya los detalles de tu conexión VPN.\n\n"
         u"¿Aún no tienes un servidor VPN? No te preocupes, sigue el tutorial a continuación para configurar uno "
         u"rápidamente y de forma gratuita."},
        // linked texts read the Spanish tree
        {u"dialogs.newVersion.msg", u"Hay disponible una nueva versión de Zarvo. ¿Quieres actualizar ahora?"},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"\"Puerto\" o \"Rango de puertos\" válido como\n80 or 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffix", u"\"Sufijo de dominio\" válido como\n.com or .ir"},
        {u"pages.settings.routing.routeRule.rule.validProcessName",
         u"\"Nombre de proceso\" válido como\nChrome.exe or google chrome or chrome"},
        {u"pages.settings.routing.routeRule.rule.validUrl", u"\"URL\" válida como\nhttps://example.com"},
        // not keys: nothing
        {u"pages.settings.routing.routeRule.rule.tileTitle", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.protocol", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"pages.settings", u"<none>"},
        {u"common.OK", u"<none>"},
        {u" common.ok", u"<none>"},
    });
    // The typed member and the dotted key are two ways to the same linked text; this catches one
    // of them resolving the link differently.
    EXPECT_EQ(es->dialogs().newVersion().msg(), test::textOf(*es, u"dialogs.newVersion.msg"));
}

TEST(SpanishTextsTest, TextsWithParameters) {
    const auto es = spanish();
    ASSERT_TRUE(es);
    // The unit follows the number without a space, so the whole result is "120ms".
    EXPECT_EQ(es->pages().proxies().delay().result(120), QStringLiteral("Latencia: 120ms"));
    EXPECT_EQ(es->pages().profiles().msg().update().successNamed(QStringLiteral("Work")),
              QString::fromUtf16(u"\"Work\" actualizado con éxito"));
    // Both arguments are strings, so the compiler would accept them in either order. The different
    // values 1 GB and 10 GB make a swap visible.
    EXPECT_EQ(es->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 GB"),
                                                                               QStringLiteral("10 GB")),
              QString::fromUtf16(u"1 GB de 10 GB de tráfico consumido"));
    EXPECT_EQ(es->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("ads")),
              QString::fromUtf16(u"¿Estás seguro de que quieres eliminar la regla \"ads\"?"));
    EXPECT_EQ(es->dialogs().confirmation().addProfileByDeepLinkWarning().message(QStringLiteral("x.test")),
              QString::fromUtf16(u"Un enlace externo de \"x.test\" está solicitando añadir un nuevo perfil. "
                                 u"¿Quieres importarlo?"));

    // This text is reached by its dotted key and a named argument. With duration = 3 the lookup
    // gives "3 días".
    EXPECT_EQ(test::callText(*es, u"components.subscriptionInfo.remainingDurationNew",
                             {{QStringLiteral("duration"), TextArg(3)}}),
              QString::fromUtf16(u"3 días"));
}

TEST(SpanishTextsTest, RichTextsCallTheirBuildersInOrder) {
    const auto es = spanish();
    ASSERT_TRUE(es);
    // One recorder serves both links, so that their calls land in a single list and their order
    // can be compared.
    test::RecordingBuilders builder;
    const RichText info = es->intro().info(builder("source"), builder("license"));
    // Left of the equals sign is the name given to the builder, right of it the Spanish link text
    // it received.
    EXPECT_EQ(builder.take(), QStringList({QString::fromUtf16(u"source=Código Abierto"), QStringLiteral("license=Licencia")}));
    // Five spans are two links with plain text before, between and after them; the check comes
    // first because the next line reads the first span.
    ASSERT_EQ(info.spans().size(), 5);
    EXPECT_EQ(info.spans()[0].text, QString::fromUtf16(u"Hecho con \u2764\ufe0f por Tavrik - "));

    // The link closes the sentence, so it is the last span. If a translator added a full stop
    // after it, back() would return that plain piece and the comparison would fail.
    EXPECT_EQ(es->intro().termsAndPolicyCaution(linkTo("t")).spans().back(),
              (RichSpan{QString::fromUtf16(u"Términos y condiciones"), QStringLiteral("t")}));
    // The targets "t" and "p" must not show in the plain form, which keeps only the link texts and
    // the pieces between them.
    EXPECT_EQ(es->dialogs().psiphonLicense().description(linkTo("t"), linkTo("p")).toPlainText(),
              QString::fromUtf16(u"Al usar Psiphon, aceptas los Términos de servicio y reconoces la Política de "
                                 u"privacidad. Por favor, léelos detenidamente antes de continuar."));
    // The last piece starts with a space because the link text before it has none at its end;
    // without that space the two would run together.
    EXPECT_EQ(es->dialogs().warpLicense().description(linkTo("t"), linkTo("p")).spans().back().text,
              QStringLiteral(" de Cloudflare WARP."));
}

TEST(SpanishTextsTest, PluralsFollowTheSpanishRuleWithoutNotice) {
    const auto es = spanish();
    ASSERT_TRUE(es);
    // Only 1 takes the One form and 0 takes Zero, whose texts are empty; the rest take Other. The
    // row for 21 matters because some languages choose the form by the last digit, and such a rule
    // would wrongly give "21 hora" here.
    test::expectPlurals(*es, test::PluralRule::Own, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 hora", u"1 día"},
        {2, PluralForm::Other, u"2 horas", u"2 días"},
        {5, PluralForm::Other, u"5 horas", u"5 días"},
        {11, PluralForm::Other, u"11 horas", u"11 días"},
        {12, PluralForm::Other, u"12 horas", u"12 días"},
        {21, PluralForm::Other, u"21 horas", u"21 días"},
        {30, PluralForm::Other, u"30 horas", u"30 días"},
        {100, PluralForm::Other, u"100 horas", u"100 días"},
    });
}

TEST(SpanishTextsTest, FiftyFourTextsReadAsInEnglish) {
    const auto es = spanish();
    ASSERT_TRUE(es);
    const QStringList equal = test::keysReadingAsEnglish(*es, test::KeysRead::PlainAndMapEntries);
    // The count and the name of this test both state 54, so a change in the data that alters it
    // means changing the two together. The keys are printed on failure to show which text moved.
    EXPECT_EQ(equal.size(), 54) << equal.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(equal.contains(QStringLiteral("pages.settings.chain.psiphon.regions.rs")));
    // Spanish uses "Aceptar" for this key, so finding it here would mean that the English text was
    // read in its place.
    EXPECT_FALSE(equal.contains(QStringLiteral("common.ok")));
}

TEST(SpanishTextsTest, TextForm) {
    const auto texts = test::dataTexts(AppLocale::es);
    // An empty set would satisfy all the searches below, so the test stops here if nothing was
    // read.
    ASSERT_FALSE(texts.empty());
    // Every question opens with "¿"; no text uses "¡", the ellipsis character or typographic quotes.
    const QStringList questions = test::textsWhere(texts, [](const QString&, const test::DataText& t) {
        // Comparing the counts finds a missing mark on either side. "¿Añadir perfil?" has one of
        // each and passes, while "Añadir perfil?" has none against one and is reported. Only the
        // numbers are compared, not the places. Typographic quotes are recognised by their opening
        // marks, U+201C and U+00AB.
        return t.text.count(QChar(0x00BF)) != t.text.count(QLatin1Char('?')) || t.text.contains(QChar(0x00A1)) ||
               t.text.contains(QChar(0x2026)) || t.text.contains(QChar(0x201C)) || t.text.contains(QChar(0x00AB));
    });
    EXPECT_TRUE(questions.isEmpty()) << questions.join(QLatin1Char('\n')).toStdString();

    // Question marks, straight double quotes and line breaks stand where English has them; plain
    // texts begin and end with a space where English does.
    const QStringList layout = test::layoutUnlikeEnglish(AppLocale::es, QLatin1Char('?'));
    // Spanish closes a question with the same "?" as English, so that mark is passed to the
    // comparison; the opening marks are covered by the count above.
    EXPECT_TRUE(layout.isEmpty()) << layout.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zarvo
