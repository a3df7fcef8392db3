/*
 * Feeds raw bytes to the app's parsers and sorts each result into accepted or refused. An entry
 * brings the input into the form its parser takes (text, bytes or a file in a temporary folder),
 * runs it, and on success usually runs the writers on the result as well, dropping what they
 * return, so that a crash there shows up too. The entries keep nothing of their own between calls.
 * The table at the end ties each one to a name, and target() looks it up.
 */
#include "fuzz_entries.h"

#include "config_content.h"  // the stand-in core's content parser
#include "core/db/date_time_codec.h"
#include "core/localization/text_data_format.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/scheduler.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/data/appcast.h"
#include "features/profile/data/profile_parser.h"
#include "features/profile/data/subscription_headers.h"
#include "features/profile/model/user_override.h"
#include "features/settings/data/config_option_import.h"
#include "features/settings/data/config_options.h"
#include "features/tolvane/update/zarvo_update.h"
#include "singbox/model/profile_override.h"
#include "singbox/model/singbox_config_option.h"
#include "tavrikcore/route_rule/route_rule_codec.h"
#include "utils/base64.h"
#include "utils/json_depth.h"
#include "utils/link_parser.h"
#include "utils/redaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace zarvo::fuzz {

namespace {

// Malformed UTF-8 does not fail here: each bad sequence becomes a replacement character, so
// entries that go through this never show their parser the raw bad bytes. The size is passed
// because a view need not end in a zero.
QString text(std::string_view input) { return QString::fromUtf8(input.data(), qsizetype(input.size())); }

// An empty message still gives a non-empty failure, since Outcome::refused puts a fixed word in
// its place; the fuzz target aborts on a refusal without a reason.
Outcome refusedWith(const QString& why) { return Outcome::refused(why.toStdString()); }

// Writes the input to `path` in the temporary folder `dir`; false when either fails.
bool writeFile(const QTemporaryDir& dir, const QString& path, std::string_view input) {
    // The file is a local, so it is closed and flushed on return, before the caller lets a parser
    // open the path. A short write counts as a failure.
    QFile file(path);
    return dir.isValid() && file.open(QIODevice::WriteOnly) &&
           file.write(input.data(), qint64(input.size())) == qint64(input.size());
}

// The parsed address and name go back through the share link writer, but its result is not
// compared with the input.
Outcome links(std::string_view input) {
    const auto link = LinkParser::parse(text(input));
    if (!link) return Outcome::refused("not a profile link");
    (void)LinkParser::generateSubShareLink(link->url, link->name);
    return Outcome::ok();
}

Outcome base64(std::string_view input) {
    const QString value = text(input);
    (void)safeDecodeBase64(value);
    const auto bytes = decodeBase64Strict(value);
    if (!bytes) return Outcome::refused("not strict Base64");
    // Valid Base64 can still hold bytes that are no text: "/w==" decodes to the single byte 0xFF,
    // which passes the check above and is refused here.
    if (!decodeUtf8Strict(*bytes)) return Outcome::refused("not strict UTF-8");
    return Outcome::ok();
}

// The header lines at the top of a content, and the figures of a "subscription-userinfo" value.
Outcome subscriptionHeaders(std::string_view input) {
    const QString value = text(input);
    auto headers = ProfileParser::populateHeaders(value);
    if (!headers) return refusedWith(headers.error().toString());
    QStringList problems;
    // The whole input is read as one header value here, not the value of a header found above.
    // Having no figures is no refusal, and the collected problems are ignored.
    const auto info = subscription_headers::subscriptionInfo(value, problems);
    if (info) (void)info->remaining(), (void)db::durationText(info->remaining()), (void)info->toString();
    return Outcome::ok();
}

// A local profile's content: its protocol name and its entity as derived from the file.
Outcome subscriptionContent(std::string_view input) {
    const QString content = text(input);
    (void)ProfileProtocol::protocol(content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content"));
    // The file gets the original bytes, while the protocol and header readers get the converted
    // text; the two differ when the input is not valid UTF-8.
    if (!writeFile(dir, path, input)) return Outcome::refused("cannot write the content");
    LocalProfileEntity local;
    local.id = QStringLiteral("fuzz");
    local.lastUpdate = QDateTime::currentDateTimeUtc();
    const ProfileEntity profile(std::move(local));
    ProfileChanges changes;
    auto headers = ProfileParser::populateHeaders(content);
    if (!headers) return refusedWith(headers.error().toString());
    changes.populatedHeaders = std::optional<ProfileHeaders>(std::move(*headers));
    // The headers go onto the profile before the parse, so the parser gets an entity that already
    // carries them, plus the path of the file. The folder has to exist until the parse is over.
    auto parsed = ProfileParser::parse(profile.copyWith(changes), path);
    if (!parsed) return refusedWith(parsed.error().toString());
    (void)parsed->toString();
    return Outcome::ok();
}

// A profile's override text over the default options, and the same text as a user override.
Outcome overrideText(std::string_view input) {
    const QString value = text(input);
    // The first test asks whether the text could be read, the second whether it held an override.
    // Failing either does not refuse the input; the merge below decides that.
    if (auto user = UserOverride::fromStr(value); user && *user) (void)(*user)->toStr();
    auto merged = applyProfileOverride(SingboxConfigOption{}.toJson(), value);
    if (!merged) return refusedWith(merged.error());
    // A merge can succeed and still leave a document that the option type does not accept, so
    // reading it back can refuse as well.
    auto options = SingboxConfigOption::fromJson(*merged);
    if (!options) return refusedWith(options.error());
    (void)options->toJson().dump();
    return Outcome::ok();
}

Outcome fieldNumberJson(std::string_view input) {
    auto routeRule = route_rule_codec::routeRuleFromJson(input);
    auto rule = route_rule_codec::ruleFromJson(input);
    if (routeRule) (void)route_rule_codec::toFieldNumberJson(*routeRule), (void)route_rule_codec::toProto3Json(*routeRule);
    if (rule) (void)route_rule_codec::toFieldNumberJson(*rule);
    // Both readers see every input and one success is enough. When both fail, only the route
    // rule's error is reported.
    if (!routeRule && !rule) return refusedWith(routeRule.error());
    return Outcome::ok();
}

Outcome routeRuleFile(std::string_view input) {
    auto routeRule = route_rule_codec::fromBuffer(QByteArrayView(input.data(), qsizetype(input.size())));
    if (!routeRule) return refusedWith(routeRule.error());
    (void)route_rule_codec::toBuffer(*routeRule);
    (void)route_rule_codec::toFieldNumberJson(*routeRule);
    return Outcome::ok();
}

// The core option document as another copy of the app would have written it.
Outcome optionDocument(std::string_view input) {
    // Checked on the raw text before any document is built, so that deep nesting is refused here
    // instead of using up the stack in recursive work such as dump().
    if (jsonNestsDeeperThan(input)) return Outcome::refused("the document " + jsonTooDeepText());
    // The last argument turns exceptions off: invalid text yields a discarded value, which the
    // next line tests for.
    const auto json = nlohmann::ordered_json::parse(input, nullptr, false);
    if (json.is_discarded()) return Outcome::refused("not valid JSON");
    auto options = SingboxConfigOption::fromJson(json);
    if (!options) return refusedWith(options.error());
    (void)options->toJson().dump();
    (void)options->hash();
    return Outcome::ok();
}

// "preferences.json" as found at start-up; the option document is built from what it holds and
// one change is saved.
Outcome preferencesFile(std::string_view input) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    if (!writeFile(dir, path, input)) return Outcome::refused("cannot write the file");
    auto store = PreferencesStore::open(path);
    if (!store) return refusedWith(store.error());
    for (const QString& key : (*store)->keys())
        if (auto value = (*store)->get(key)) (void)storedValueText(*value);
    {
        // Declared before the container, which is given its address: locals are destroyed in
        // reverse order, so the scheduler outlives it. The block ends both before the store is
        // changed below.
        state::ManualScheduler scheduler;
        state::Container container({sharedPreferencesProvider.overrideWithValue(*store)}, &scheduler);
        (void)container.read(settings::ConfigOptions::singboxConfigOptions).toJson().dump();
    }
    auto saved = (*store)->set(QStringLiteral("fuzz"), StoredValue(true));
    if (!saved) return refusedWith(saved.error());
    return Outcome::ok();
}

// Profile content as the stand-in core turns it into a configuration, written out as it writes it:
// piece by piece, which must give the very text of the whole document written at once.
Outcome coreContent(std::string_view input) {
    struct Text final : tavrik_core::ConfigSink {
        std::string text;
        void write(std::string_view piece) override { text += piece; }
        // Throws away the pieces received so far, so the comparison below sees only what was
        // written after the last restart.
        void restart() override { text.clear(); }
    } written;
    const auto outbounds = tavrik_core::writeNormalisedContent(input, written);
    auto config = tavrik_core::normaliseContent(input);
    // A disagreement between the two ways aborts, because a refusal is a normal result and would
    // hide it. They must succeed or fail together, and fail with the same error.
    if (outbounds.has_value() != config.has_value()) std::abort();
    if (!config) {
        if (outbounds.error() != config.error()) std::abort();
        return Outcome::refused(config.error());
    }
    // The texts must match to the byte, including the two-space indent, and the streamed count
    // must equal the size of the list: for two outbounds the writer has to yield 2.
    if (written.text != config->dump(2) || *outbounds != (*config)["outbounds"].size()) std::abort();
    return Outcome::ok();
}

Outcome textData(std::string_view input) {
    auto document = textdata::readDocument(input);
    if (!document) return Outcome::refused(document.error());
    // Only reading can refuse a document; flattening it and collecting parameter names add no
    // refusal of their own.
    for (const auto& entry : textdata::flatten(*document)) (void)textdata::parameterNames(entry.entry);
    return Outcome::ok();
}

// An options text from the clipboard or a file, imported into a fresh preferences file.
Outcome optionImport(std::string_view input) {
    QTemporaryDir dir;
    // Nothing was written to the new folder, so the store opens on a path without a file and no
    // input sees the settings of an earlier one.
    auto store = PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
    if (!store) return refusedWith(store.error());
    state::ManualScheduler scheduler;
    state::Container container({sharedPreferencesProvider.overrideWithValue(*store)}, &scheduler);
    const auto report = importOptionDocument(container, text(input), log::Logger(QStringLiteral("fuzz")));
    if (!report) return refusedWith(report.error());
    (void)container.read(settings::ConfigOptions::singboxConfigOptions).toJson().dump();
    return Outcome::ok();
}

// A release answer: the release API's list, or the single latest release the edition reads.
Outcome releaseAnswer(std::string_view input) {
    const QByteArray body(input.data(), qsizetype(input.size()));
    std::string failures;
    // Both parsers refuse by throwing. The second runs only if the first threw, so an input that
    // reads as the first form never reaches it.
    try {
        (void)AppUpdateRepositoryImpl::latestRelease(body).toString();
        return Outcome::ok();
    } catch (const std::exception& e) {
        failures = e.what();
    }
    try {
        (void)parseZarvoRelease(body, QStringLiteral("1.0.0"), QStringLiteral("https://example.com/releases")).toString();
        return Outcome::ok();
    } catch (const std::exception& e) {
        // Both messages are kept, since it is unknown which form was meant: "a" from the first and
        // "b" from the second give "a; b".
        return Outcome::refused(failures + "; " + e.what());
    }
}

// The update feed, and the newest update it offers this platform.
Outcome updateFeed(std::string_view input) {
    const auto items = Appcast::parse(QByteArray(input.data(), qsizetype(input.size())));
    if (!items) return refusedWith(items.error());
    (void)Appcast::newestUpdate(*items, QStringLiteral("1.0.0"), Appcast::currentOs());
    // Finding no newer update is still an accepted input; only a feed that cannot be parsed is
    // refused.
    return Outcome::ok();
}

// A log text as a report carries it, and the same text read as one address.
Outcome redactionOf(std::string_view input) {
    const QString value = text(input);
    (void)redaction::text(value);
    (void)redaction::address(QUrl(value));
    // This entry has no refusal. QUrl does not throw on malformed text but gives an invalid
    // address, which is passed on too.
    return Outcome::ok();
}

// A new entry needs its function above and a line here. Names must be unique, because the lookup
// stops at the first match.
constexpr std::array kTargets{
    Target{"links", links},
    Target{"base64", base64},
    Target{"subscription_headers", subscriptionHeaders},
    Target{"subscription_content", subscriptionContent},
    Target{"override_text", overrideText},
    Target{"field_number_json", fieldNumberJson},
    Target{"route_rule_file", routeRuleFile},
    Target{"option_document", optionDocument},
    Target{"preferences_file", preferencesFile},
    Target{"core_content", coreContent},
    Target{"text_data", textData},
    Target{"option_import", optionImport},
    Target{"release_answer", releaseAnswer},
    Target{"update_feed", updateFeed},
    Target{"redaction", redactionOf},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const Target> targets() { return kTargets; }

// Compares contents, not pointers, and yields null for an unknown name, which the caller has to
// check.
const Target* target(std::string_view name) {
    const auto found = std::find_if(kTargets.begin(), kTargets.end(), [&](const Target& t) { return name == t.name; });
    return found == kTargets.end() ? nullptr : &*found;
}

}  // namespace zarvo::fuzz
