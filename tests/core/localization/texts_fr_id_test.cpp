// The French and Indonesian texts as shipped, read through the real engine from the embedded data:
// the texts their edge cases name, the keys that read as in English, each language's text form,
// plurals against the rule table, and that every entry fits the English tree.

#include "core/localization/text_test_support.h"

#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::shownText;
using test::textOf;
using test::u16;

// Checks the shipped French and Indonesian texts from several sides, each test loading its own set
// of translations through load(). Texts are read both by dotted key and through the typed
// accessors, and where a test does both the two must agree. One group of tests pins quoted texts
// and the exact list of keys that read as in English; another walks the keys and checks the
// typography of the language through checkTextForm(). The last tests cover link texts and plural
// forms. French leaves the link confirmations to English, so kDeepLinkKeys is passed to the
// completeness, text form and same-as-English checks, while Indonesian has no such exception.
std::shared_ptr<const Translations> load(AppLocale locale) { return test::loadShipped(locale); }

// The texts of the link confirmations, which French leaves to English.
const QStringList kDeepLinkKeys = {
    QStringLiteral("dialogs.confirmation.addProfileByDeepLinkWarning.title"),
    QStringLiteral("dialogs.confirmation.addProfileByDeepLinkWarning.message"),
    QStringLiteral("dialogs.confirmation.addProfileByDeepLinkWarning.mixedScriptsHost"),
    QStringLiteral("dialogs.confirmation.importRouteRuleByDeepLinkWarning.title"),
    QStringLiteral("dialogs.confirmation.importRouteRuleByDeepLinkWarning.message"),
};

// Runs `check` on the shown text of every key the language gives, after the checks both languages
// share: line breaks where English has them, and the heart (removed before `check`) in intro.info
// only.
void checkTextForm(AppLocale locale, const QStringList& skipped,
                   const std::function<void(const QString& text)>& check) {
    // English is loaded beside the language under test because the line break check below compares
    // the two texts key by key.
    const auto t = load(locale);
    const auto en = load(AppLocale::en);
    // A fatal assertion returns from this helper only, so the calling test goes on. In
    // FrenchTextForm the set of used accents would then still be empty and its last comparison
    // would fail too.
    ASSERT_TRUE(t && en);
    // The heart is two UTF-16 units, U+2764 and the variation selector U+FE0F. They are searched
    // for and removed as a pair, so a heart without the selector does not count as one.
    const QString heart = u16(u"\u2764\uFE0F");
    for (const QString& key : test::allKeys()) {
        // A skipped key shows English text, which would break the rules of the language: the
        // French check wants a space before "?", and "Add profile?" has none.
        if (skipped.contains(key)) continue;
        SCOPED_TRACE(key.toStdString());
        // Not const, because the heart is taken out of this copy in place further down.
        QString text = shownText(*t, key);
        // Compares how many breaks there are, not where they stand. The French validPortRange has
        // one, before "80 ou 1:65000", so the English text must have one as well.
        EXPECT_EQ(text.count(QLatin1Char('\n')), shownText(*en, key).count(QLatin1Char('\n')));
        // Works in both directions: intro.info without the heart fails, and so does a heart in
        // another text.
        EXPECT_EQ(text.contains(heart), key == u"intro.info");
        // remove() edits the text and returns a reference to it, so this has to come after the
        // heart test above. Left in, both units of the heart lie above 0x7e and would fail the
        // character checks of either language.
        check(text.remove(heart));
    }
}

// The French call names the keys that are left to English; the Indonesian call names none.
TEST(TextsFrIdTest, EveryEntryFitsTheEnglishTree) {
    test::expectCompleteAndClean(AppLocale::fr, kDeepLinkKeys);
    test::expectCompleteAndClean(AppLocale::id);
}

// ---- French ----

TEST(TextsFrIdTest, FrenchQuotedTexts) {
    // The test keeps the shared pointer in a local for its whole run, since the accessors below
    // are reached through it.
    const auto fr = load(AppLocale::fr);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_TRUE(fr);
    test::expectTexts(*fr, {
        {u"common.appTitle", u"Zarvo"},
        {u"common.auto", u"Automatique"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Automatique"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"Tous"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Suffixe de domaine"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"dialogs.newVersion.msg", u"Une nouvelle version de Zarvo est disponible. Voulez-vous mettre à jour maintenant ?"},
        {u"dialogs.newVersion.currentVersion", u"Version actuelle : "},
        {u"dialogs.newVersion.newVersion", u"Nouvelle version : "},
        {u"pages.proxies.delay.testing", u"Latence : test en cours..."},
        {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"Vous êtes sur le point de visiter :"},
        {u"dialogs.proxyInfo.testDelay", u"Délai du test :"},
        {u"dialogs.proxyInfo.isGroup", u"Est un groupe"},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"\"Port\" ou \"Plage de ports\" valide comme\n80 ou 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validIpCidr", u"IP CIDR valide comme\n1.1.1.1 ou 10.0.0.0/24"},
        {u"pages.settings.routing.routeRule.rule.validProcessPath",
         u"\"Chemin de processus\" valide comme\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"},
        {u"pages.settings.routing.generalOptions.regions.id", u"Indonésie (id)"},
        {u"pages.settings.chain.psiphon.regions.kIn", u"Inde (in)"},
        {u"pages.settings.chain.psiphon.regions.us", u"États-Unis (us)"},
        {u"pages.settings.general.urlTestInterval", u"Intervalle de test de l'URL"},
        {u"pages.home.title", u"Accueil"},
        {u"dialogs.psiphonLicense.title", u"Contrat de licence Psiphon"},
        {u"connection.connecting", u"Connexion en cours..."},
        // left to English
        {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"Add profile?"},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title", u"Import route-rule?"},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"Importing route rules from untrusted sources can be a security risk\nOnly proceed if you trust this link"},
        // not texts
        {u"pages.settings.routing.routeRule.rule.tileTitle", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"Common.appTitle", u"<none>"},
        {u"common.apptitle", u"<none>"},
    });

    // The number is put into the text by the typed method. French has a blank before both the
    // colon and the unit, where Indonesian gives "Latensi: 120ms".
    EXPECT_EQ(fr->pages().proxies().delay().result(120), QStringLiteral("Latence : 120 ms"));
    // The accessor and the dotted key must lead to the same text, so a wrongly wired accessor
    // shows up here.
    EXPECT_EQ(fr->dialogs().newVersion().msg(), textOf(*fr, u"dialogs.newVersion.msg"));
    // The accessor is spelled delete_ because delete is a reserved word in C++. The name is
    // inserted between the quotes that belong to the text.
    EXPECT_EQ(fr->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("r")),
              u16(u"Êtes-vous sûr de vouloir supprimer la règle \"r\" ?"));
    // The tile titles can also be looked up at run time by the last part of the key. This must
    // give the text the table above expects for the full key.
    EXPECT_EQ(fr->pages().settings().routing().routeRule().rule().tileTitle().value(u"domain_suffixe"),
              QStringLiteral("Suffixe de domaine"));

    // The accessor of a text left to English still works on the French object: it gives the
    // English sentence with the host filled in.
    const auto& deepLink = fr->dialogs().confirmation().addProfileByDeepLinkWarning();
    EXPECT_EQ(deepLink.message(QStringLiteral("a.test")),
              QStringLiteral("An external link from \"a.test\" is requesting to add a new profile. Do you want to import it?"));
    // The same message by key, with the argument passed by name. The name "host" links the value
    // to its place in the text, and the result must equal that of the typed call.
    EXPECT_EQ(test::callText(*fr, u"dialogs.confirmation.addProfileByDeepLinkWarning.message",
                             {{QStringLiteral("host"), TextArg("a.test")}}),
              deepLink.message(QStringLiteral("a.test")));
}

// Pins the exact set of French texts equal to the English ones. Translating one of them, or
// letting another fall back to English, changes the set and fails the test until the list is
// updated.
TEST(TextsFrIdTest, FrenchKeysReadingAsEnglish) {
    const auto fr = load(AppLocale::fr);
    ASSERT_TRUE(fr);
    const QString rule = QStringLiteral("pages.settings.routing.routeRule.rule.");
    const QString chain = QStringLiteral("pages.settings.chain.");
    // A key belongs here when its French text is the same as the English one, whatever the reason:
    // a name, an abbreviation, a word both languages share, or the empty ads.description.
    QStringList expected = {
        "common.appTitle", "common.version", "common.ok", "common.pause", "common.url", "common.warp",
        "common.fragment", "common.psiphon", "common.configuration", "common.interval.minute",
        rule + "validUrlEx", rule + "validProcessPathEx", rule + "outbound.proxy", rule + "outbound.direct",
        rule + "network.tcp", rule + "network.udp", rule + "protocol.tls", rule + "protocol.http",
        rule + "protocol.quic", rule + "protocol.stun", rule + "protocol.dns", rule + "protocol.bittorrent",
        "pages.settings.routing.generalOptions.regions.ir", "pages.settings.routing.generalOptions.regions.af",
        "pages.settings.routing.generalOptions.balancerStrategy.roundRobin",
        "pages.settings.routing.generalOptions.balancerStrategy.consistentHash",
        "pages.settings.routing.generalOptions.balancerStrategy.stickySession",
        "pages.settings.routing.generalOptions.perAppProxy.modes.proxy",
        "pages.settings.routing.predefinedRules.ads.description",
        "pages.settings.routing.predefinedRules.bypassLan.description",
        "pages.settings.dns.title", "pages.settings.dns.domainStrategy.auto",
        "pages.settings.inbound.serviceModes.tun", "pages.settings.inbound.shortServiceModes.proxy",
        "pages.settings.inbound.shortServiceModes.tun", "pages.settings.inbound.tunImplementations.gvisor",
        "pages.settings.tlsTricks.packetsTlsHello", "pages.settings.tlsTricks.packets1_1",
        "pages.settings.tlsTricks.packets1_2", "pages.settings.tlsTricks.packets1_3",
        "pages.settings.tlsTricks.packets1_4", "pages.settings.tlsTricks.packets1_5",
        chain + "levels.app.title", chain + "warp.port", chain + "psiphon.regions.ca",
        chain + "psiphon.regions.fr", chain + "psiphon.regions.pt",
        "components.subscriptionInfo.profileSupport", "dialogs.noActiveProfile.helpBtn.url",
    };
    // Counts the list before the deep-link keys are joined to it, so a change in the number of
    // entries has to be made here as well. It is fatal, so a list of the wrong length is not
    // compared.
    ASSERT_EQ(expected.size(), 49);
    // Every other key has a French text; the four deep-link texts are left to English.
    test::expectSameKeys(test::keysReadingAsEnglish(*fr), expected + kDeepLinkKeys);
}

// Checks French typography character by character: which characters may appear, and how blanks
// stand before punctuation and dots.
TEST(TextsFrIdTest, FrenchTextForm) {
    // The characters above 0x7e that the French texts may use. Typographic quotes, a one-character
    // ellipsis and the no-break space are not among them, so a text using one fails.
    const QString accents = u16(u"ÀÉÊàèéêîôû");
    // Gathers the accents met over all the checked texts; the lambda captures it by reference and
    // it is compared after the walk.
    QSet<QChar> accentsUsed;
    checkTextForm(AppLocale::fr, kDeepLinkKeys, [&](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Splits the characters into plain ones and accents. The control character 0x7f also
            // lands in this branch, and fails because it is not in the list.
            if (c.unicode() > 0x7e) {
                EXPECT_TRUE(accents.contains(c)) << "U+" << std::hex << int(c.unicode());
                accentsUsed.insert(c);
            } else {
                // The line feed is the one control character allowed; a tab or carriage return
                // fails.
                EXPECT_TRUE(c == u'\n' || c.unicode() >= 0x20) << "U+" << std::hex << int(c.unicode());
            }
            // A colon ending a word (not "1:65000", "https:", "C:Pro"), "?", ";" and "!" take one
            // ordinary space before them.
            const bool wordColon = c == u':' && (i + 1 == text.size() || text[i + 1].isSpace());
            // In "Version actuelle : " the colon is followed by a blank, so it ends a word and is
            // checked: a blank stands before it and an "e" before that, which passes. In "1:65000"
            // a digit follows the colon, so it is left alone.
            if (wordColon || c == u'?' || c == u';' || c == u'!') {
                // The index tests come first so that text[i - 1] and text[i - 2] are never read
                // before the start of the text. A mark at position 0 fails, as nothing stands
                // before it.
                EXPECT_TRUE(i > 0 && text[i - 1] == u' ' && (i < 2 || text[i - 2] != u' '))
                    << "no single space before '" << c.toLatin1() << "' at " << i;
            }
        }
        // Unlike the marks above, the dots follow the word directly, as in "Connexion en
        // cours...".
        EXPECT_FALSE(text.contains(QStringLiteral(" ...")));
    });
    // Together with the check in the loop this makes the list exact: an accent outside it fails
    // there, and a listed accent that no text uses fails here.
    EXPECT_EQ(accentsUsed, QSet<QChar>(accents.begin(), accents.end()));
}

// ---- Indonesian ----

TEST(TextsFrIdTest, IndonesianQuotedTexts) {
    // The Indonesian rows include the deep-link confirmations in translation, which French leaves
    // to English.
    const auto id = load(AppLocale::id);
    ASSERT_TRUE(id);
    // The rows follow the same scheme as the French ones. The text for routeRule.empty holds two
    // line breaks in a row, which keep an empty line between its sentences.
    test::expectTexts(*id, {
        {u"common.appTitle", u"Zarvo"},
        {u"dialogs.newVersion.msg", u"Versi baru Zarvo tersedia. Apakah Anda ingin memperbarui sekarang?"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Otomatis"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"Semua"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Sufiks domain"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"\"Port\" atau \"Rentang Port\" yang valid seperti\n80 atau 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffix", u"\"Sufiks Domain\" yang valid seperti\n.com atau .ir"},
        {u"pages.settings.routing.routeRule.empty",
         u"Belum ada aturan yang ditambahkan\n\nKetuk tombol + untuk membuat aturan baru atau pilih dari aturan yang telah ditentukan sebelumnya"},
        {u"dialogs.newVersion.currentVersion", u"Versi saat ini: "},
        {u"pages.proxies.delay.testing", u"Latensi: sedang menguji..."},
        {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"Anda akan mengunjungi:"},
        {u"dialogs.proxyInfo.testDelay", u"Jeda uji:"},
        {u"dialogs.proxyInfo.isGroup", u"Grup"},
        {u"pages.settings.routing.generalOptions.regions.cn", u"Tiongkok (cn)"},
        {u"pages.settings.chain.psiphon.regions.us", u"Amerika Serikat (us)"},
        {u"pages.home.title", u"Beranda"},
        {u"dialogs.warpLicense.title", u"Persetujuan Cloudflare WARP"},
        {u"connection.connect", u"Sambungkan"},
        {u"connection.connecting", u"Menyambungkan..."},
        {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"Tambah Profil?"},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title", u"Impor aturan rute?"},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"Mengimpor aturan rute dari sumber yang tidak tepercaya dapat menjadi risiko keamanan\nLanjutkan hanya jika Anda mempercayai tautan ini"},
        {u"pages.settings.routing.routeRule.rule.tileTitle", u"<none>"},
    });

    // Here the unit follows the number without a blank, so the spacing comes from the text of each
    // language and not from the code that inserts the number.
    EXPECT_EQ(id->pages().proxies().delay().result(120), QStringLiteral("Latensi: 120ms"));
    // Two similar keys are told apart: remainingDuration carries the word "tersisa", while
    // remainingDurationNew below gives the bare "3 hari".
    EXPECT_EQ(id->components().subscriptionInfo().remainingDuration(3), QStringLiteral("tersisa 3 hari"));
    EXPECT_EQ(test::callText(*id, u"components.subscriptionInfo.remainingDurationNew",
                             {{QStringLiteral("duration"), TextArg(3)}}),
              QStringLiteral("3 hari"));
    EXPECT_EQ(id->dialogs().newVersion().msg(), textOf(*id, u"dialogs.newVersion.msg"));

    // The host is inserted as it is, between the two fixed pieces.
    const auto& deepLink = id->dialogs().confirmation().addProfileByDeepLinkWarning();
    // Starts with the closing quote, so the expected message is the opening piece, the host and
    // this tail.
    const QString tail = QStringLiteral("\" meminta untuk menambahkan profil baru. Apakah Anda ingin mengimpornya?");
    // An empty host is not replaced by anything: the two quotes simply meet.
    EXPECT_EQ(deepLink.message(QString()), QStringLiteral("Tautan eksternal dari \"") + tail);
    // Quotes inside the host are neither escaped nor changed, so the result holds "a"b«c»" with
    // the inner quote as given.
    EXPECT_EQ(deepLink.message(u16(u"a\"b«c»")), u16(u"Tautan eksternal dari \"a\"b«c»") + tail);
    EXPECT_EQ(test::callText(*id, u"dialogs.confirmation.addProfileByDeepLinkWarning.message",
                             {{QStringLiteral("host"), TextArg("h")}}),
              deepLink.message("h"));

    // Compares addresses, not contents: asking twice for a group must return the same object, not
    // a new one for each call.
    EXPECT_EQ(&id->pages().home(), &id->pages().home());
    EXPECT_EQ(&id->dialogs().psiphonLicense(), &id->dialogs().psiphonLicense());
}

// The Indonesian counterpart of the French list. No deep-link keys are added, since those texts
// are translated.
TEST(TextsFrIdTest, IndonesianKeysReadingAsEnglish) {
    const auto id = load(AppLocale::id);
    ASSERT_TRUE(id);
    const QString rule = QStringLiteral("pages.settings.routing.routeRule.rule.");
    const QString options = QStringLiteral("pages.settings.routing.generalOptions.");
    const QString regions = QStringLiteral("pages.settings.chain.psiphon.regions.");
    // Several country names are spelled alike in both languages, which is why more psiphon regions
    // appear here than in the French list.
    QStringList expected = {
        "common.appTitle", "common.filter", "common.url", "common.warp", "common.edit", "common.psiphon",
        "pages.proxies.sortOptions.unsorted",
        rule + "validUrlEx", rule + "validProcessPathEx", rule + "tileTitle.domain", rule + "outbound.proxy",
        rule + "network.tcp", rule + "network.udp", rule + "protocol.tls", rule + "protocol.http",
        rule + "protocol.quic", rule + "protocol.stun", rule + "protocol.dns", rule + "protocol.bittorrent",
        options + "regions.ir", options + "regions.af", options + "regions.id",
        options + "balancerStrategy.roundRobin", options + "balancerStrategy.consistentHash",
        options + "balancerStrategy.stickySession", options + "perAppProxy.modes.proxy",
        "pages.settings.routing.predefinedRules.ads.description",
        "pages.settings.routing.predefinedRules.bypassLan.description",
        "pages.settings.dns.title",
        "pages.settings.inbound.serviceModes.tun", "pages.settings.inbound.shortServiceModes.proxy",
        "pages.settings.inbound.shortServiceModes.tun", "pages.settings.inbound.tunImplementations.gvisor",
        "pages.settings.tlsTricks.packetsTlsHello", "pages.settings.tlsTricks.packets1_1",
        "pages.settings.tlsTricks.packets1_2", "pages.settings.tlsTricks.packets1_3",
        "pages.settings.tlsTricks.packets1_4", "pages.settings.tlsTricks.packets1_5",
        "pages.settings.chain.levels.app.title", "pages.settings.chain.warp.port",
        regions + "at", regions + "au", regions + "bg", regions + "dk", regions + "ee", regions + "kIn",
        regions + "lv", regions + "pt", regions + "rs", regions + "sk",
        "dialogs.noActiveProfile.helpBtn.url",
        "dialogs.proxyInfo.port", "dialogs.proxyInfo.host", "dialogs.proxyInfo.ip", "dialogs.proxyInfo.asn",
    };
    // As with French, the length is checked before the lists are compared.
    ASSERT_EQ(expected.size(), 56);
    test::expectSameKeys(test::keysReadingAsEnglish(*id), expected);
}

TEST(TextsFrIdTest, IndonesianTextForm) {
    // The empty list means that no key is skipped.
    checkTextForm(AppLocale::id, {}, [](const QString& text) {
        // Indonesian needs no accents, so only the line feed and 0x20 to 0x7e may appear. A curly
        // quote or a no-break space would fail.
        for (const QChar c : text)
            EXPECT_TRUE(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() <= 0x7e)) << "U+" << std::hex << int(c.unicode());
        // Even the plain apostrophe is ruled out, although it lies in the range allowed above.
        EXPECT_FALSE(text.contains(QLatin1Char('\'')));
        // The reverse of the French rule: no blank may stand before these marks. "Versi saat ini:
        // " passes, because its blank comes after the colon.
        for (const char* spaced : {" :", " ?", " ..."}) EXPECT_FALSE(text.contains(QLatin1String(spaced))) << spaced;
    });
}

TEST(TextsFrIdTest, RichTextsHandTheirLinkTextsToTheBuildersInOrder) {
    // The WARP and Psiphon dialogs have separate columns because their link words can differ:
    // Indonesian says "Ketentuan Layanan" in one and "Syarat Layanan" in the other.
    struct Row {
        AppLocale locale;
        QString info;
        QStringList infoLinks, warpLinks, psiphonLinks;
        QString terms;
    };
    // Each expected link entry is the name given to the builder, "=", and the link text handed to
    // it, in the order of the links.
    const Row rows[] = {
        {AppLocale::fr, u16(u"Fait avec ❤️ par Tavrik - Open Source (Licence)"),
         {QStringLiteral("source=Open Source"), QStringLiteral("license=Licence")},
         {QStringLiteral("tos=Conditions d'utilisation"), u16(u"privacy=Politique de confidentialité")},
         {QStringLiteral("tos=Conditions d'utilisation"), u16(u"privacy=Politique de confidentialité")},
         QStringLiteral("Conditions d'utilisation")},
        {AppLocale::id, u16(u"Dibuat dengan ❤️ oleh Tavrik - Sumber Terbuka (Lisensi)"),
         {QStringLiteral("source=Sumber Terbuka"), QStringLiteral("license=Lisensi")},
         {QStringLiteral("tos=Ketentuan Layanan"), QStringLiteral("privacy=Kebijakan Privasi")},
         {QStringLiteral("tos=Syarat Layanan"), QStringLiteral("privacy=Kebijakan Privasi")},
         QStringLiteral("Syarat dan Ketentuan")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(appLocaleName(row.locale).toStdString());
        const auto t = load(row.locale);
        ASSERT_TRUE(t);
        // Created anew for each language, so nothing recorded for one row reaches the next.
        test::RecordingBuilders builder;
        // The link words are part of the translation, so an entry such as "source=Open Source" can
        // only be complete once info() has passed the words to the builder.
        const RichText infoText = t->intro().info(builder("source"), builder("license"));
        EXPECT_EQ(infoText.toPlainText(), row.info);
        // Five spans are text, link, text, link, text. In the French line the last three are " (",
        // "Licence" and ")".
        EXPECT_EQ(infoText.spans().size(), 5);
        // take() also empties the record: the next call must return the WARP links alone. It
        // therefore has to follow each text before another one is built.
        EXPECT_EQ(builder.take(), row.infoLinks);
        EXPECT_EQ(t->dialogs().warpLicense().description(builder("tos"), builder("privacy")).spans().size(), 5);
        EXPECT_EQ(builder.take(), row.warpLinks);
        EXPECT_EQ(t->dialogs().psiphonLicense().description(builder("tos"), builder("privacy")).spans().size(), 5);
        EXPECT_EQ(builder.take(), row.psiphonLinks);
        // The terms link reads the language's own title of the terms page.
        EXPECT_EQ(t->intro().termsAndPolicyCaution(linkTo("t")).spans().back(), (RichSpan{row.terms, QStringLiteral("t")}));
        // Ties the last span of the caution to the title read by key: both must equal row.terms,
        // so changing one alone fails.
        EXPECT_EQ(textOf(*t, u"pages.about.termsAndConditions"), row.terms);
    }
}

// ---- Plurals ----

TEST(TextsFrIdTest, PluralsFollowTheRuleTable) {
    // French has a rule of its own; Indonesian takes the fallback rule, with its notice.
    const auto fr = load(AppLocale::fr);
    ASSERT_TRUE(fr);
    // A row holds the count, the form chosen for it, and the texts for hours and days. Zero has a
    // form of its own with empty texts. 21 takes Other like 2 does, so the last digit does not
    // decide, and 1000000 is written without separators.
    test::expectPlurals(*fr, test::PluralRule::Own, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 heure", u"1 jour"},
        {2, PluralForm::Other, u"2 heures", u"2 jours"},
        {5, PluralForm::Other, u"5 heures", u"5 jours"},
        {11, PluralForm::Other, u"11 heures", u"11 jours"},
        {12, PluralForm::Other, u"12 heures", u"12 jours"},
        {21, PluralForm::Other, u"21 heures", u"21 jours"},
        {100, PluralForm::Other, u"100 heures", u"100 jours"},
        {1000000, PluralForm::Other, u"1000000 heures", u"1000000 jours"},
    }, test::kZeroOneOther);
    const auto id = load(AppLocale::id);
    ASSERT_TRUE(id);
    // The noun is the same for one and for many, "1 jam" and "2 jam", so only the form column
    // shows that One and Other are told apart.
    test::expectPlurals(*id, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 jam", u"1 hari"},
        {2, PluralForm::Other, u"2 jam", u"2 hari"},
        {5, PluralForm::Other, u"5 jam", u"5 hari"},
        {11, PluralForm::Other, u"11 jam", u"11 hari"},
        {21, PluralForm::Other, u"21 jam", u"21 hari"},
        {100, PluralForm::Other, u"100 jam", u"100 hari"},
        {1000000, PluralForm::Other, u"1000000 jam", u"1000000 hari"},
    }, test::kZeroOneOther);
}

}  // namespace
}  // namespace zarvo
