/*
 * Keeps the published list of routing rules and one file on disk in step. `build` finds the file,
 * loads it and sets the three fields the later operations rely on: the path, the last list known
 * to be on disk, and whether the file must not be overwritten. Changes work on a copy of the
 * published list and hand it to `publishAndWrite`, which sorts, publishes and writes it, and goes
 * back to the disk list if the write fails. `resetRules` is the exception: it deletes the file and
 * then publishes an empty list.
 */
#include "features/route_rules/notifier/rules_notifier.h"

#include "core/dialog/dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/exchange/exchange_services.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "tavrikcore/route_rule/route_rule_codec.h"
#include "utils/detached_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <stdexcept>

namespace zarvo {

namespace {

std::vector<config::Rule> rulesOf(const config::RouteRule& routeRule) {
    return {routeRule.rules().begin(), routeRule.rules().end()};
}

config::RouteRule routeRuleOf(const std::vector<config::Rule>& rules) {
    config::RouteRule routeRule;
    for (const auto& rule : rules) *routeRule.add_rules() = rule;
    return routeRule;
}

// Makes each list order equal to the position in the vector: after a deletion the orders 0, 2, 3
// become 0, 1, 2.
void renumber(std::vector<config::Rule>& rules) {
    for (std::size_t i = 0; i < rules.size(); ++i) rules[i].set_list_order(static_cast<quint32>(i));
}

}  // namespace

bool sameRule(const config::Rule& a, const config::Rule& b) {
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

// Compares pair by pair in sequence, so the same rules in another order make a different list.
bool RuleList::operator==(const RuleList& other) const {
    return std::ranges::equal(rules, other.rules, &sameRule);
}

QString RuleList::toString() const {
    return QString::fromStdString(route_rule_codec::toFieldNumberJson(routeRuleOf(rules)));
}

// Runs again when the watched folders change, so the fields are cleared first: a path or disk list
// left from the earlier folder would send the next write or rollback to the wrong data.
RuleList RulesNotifier::build(state::Ref& ref) {
    _file.reset();
    _onDisk.clear();
    _unreadable = false;
    const auto directories = ref.watch(appDirectoriesProvider);
    if (!directories.hasValue()) return {};
    const QString path = directories.requireValue().baseDir + QStringLiteral("/") + QString::fromLatin1(kFileName);
    // Set before the file is known to exist, so that the first change on a fresh installation can
    // create it.
    _file = path;
    if (!QFileInfo::exists(path)) return {};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Not read, so not known to be damaged: the file stays as it is and nothing replaces it
        // until it can be read.
        _unreadable = true;
        logger().warning(QStringLiteral("route rule file [%1] cannot be opened").arg(path), file.errorString());
        const auto texts = ref.read(translationsProvider);
        if (texts.hasValue()) showError(ref, texts.requireValue()->pages().settings().routing().routeRule().fileUnreadable());
        return {};
    }
    const auto decoded = route_rule_codec::fromBuffer(file.readAll());
    file.close();
    if (decoded) {
        _onDisk = rulesOf(*decoded);
        return RuleList{_onDisk};
    }

    // Read and not decodable: set aside under a free name, never over a copy kept before.
    QString aside = path + QStringLiteral(".damaged");
    // Takes the first free name: with ".damaged" and ".damaged-1" already there, the loop stops at
    // ".damaged-2".
    for (int n = 1; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".damaged-") + QString::number(n);
    // After a successful move the path is free again, so later changes may write a new file there.
    const bool moved = QFile::rename(path, aside);
    // Left in place, it must not be written over either.
    _unreadable = !moved;
    logger().warning(QStringLiteral("route rule file could not be read, ") +
                         (moved ? QStringLiteral("moved to [%1]").arg(aside) : QStringLiteral("left in place")),
                     decoded.error());
    const auto texts = ref.read(translationsProvider);
    if (!texts.hasValue()) return {};
    const auto& translations = *texts.requireValue();
    if (moved)
        tellSetAside(ref, translations.errors().storage().title(),
                     translations.pages().settings().routing().routeRule().fileDamaged(aside));
    else
        showError(ref, translations.pages().settings().routing().routeRule().fileUnreadable());
    return {};
}

void RulesNotifier::tellSetAside(state::Ref& ref, const QString& title, const QString& message) {
    // A dialog, as for the other damaged files, once the window that shows it is up.
    try {
        auto dialogs = ref.read(dialogServiceProvider);
        if (!dialogs || !QCoreApplication::instance()) return;
        // The zero timer fires from the event loop, after `build` has returned. The lambda holds
        // its own copies and does not use the notifier, which may be gone by then.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [dialogs, title, message] { startDetached(dialogs->showOk(title, message)); });
    } catch (const std::exception& e) {
        logger().warning(QStringLiteral("cannot show notice"), QString::fromUtf8(e.what()));
    }
}

void RulesNotifier::showError(state::Ref& ref, const QString& text) {
    // The notice services are bound by the shell; without one there is nobody to tell.
    try {
        // An exception is logged and goes no further, so a missing notice service cannot break off
        // `build` or the rollback of a failed write.
        if (auto toasts = ref.read(toastServiceProvider)) toasts->showErrorToast(text);
    } catch (const std::exception& e) {
        logger().warning(QStringLiteral("cannot show notice"), QString::fromUtf8(e.what()));
    }
}

RuleStoreResult RulesNotifier::publishAndWrite(std::vector<config::Rule> rules) {
    // Stable, so rules that share a list order keep their sequence; the lookups below take the
    // first match and depend on it.
    std::ranges::stable_sort(rules, {}, [](const config::Rule& r) { return r.list_order(); });
    // Published before the write, so observers see the change at once and, if the write fails, see
    // a second state that takes it back.
    setState(RuleList{rules});
    // This error stands when neither branch below applies, that is, while no path is known.
    std::expected<void, QString> written = std::unexpected(QStringLiteral("the folders are not known yet"));
    // Asked before the path, because `build` sets `_file` for an unreadable file too.
    if (_unreadable)
        written = std::unexpected(QStringLiteral("the rule file on disk could not be read and is kept as it is"));
    else if (_file)
        written = writeFileAtomically(*_file, route_rule_codec::toBuffer(routeRuleOf(rules)));
    if (written) {
        // Updated only after a successful write; otherwise the rollback below would publish rules
        // the file does not hold.
        _onDisk = std::move(rules);
        return {};
    }
    logger().warning(QStringLiteral("error writing route rules"), written.error());
    setState(RuleList{_onDisk});
    const auto texts = ref().read(translationsProvider);
    if (texts.hasValue()) showError(ref(), texts.requireValue()->pages().settings().routing().routeRule().saveFailure());
    return std::unexpected(written.error());
}

RuleStoreResult RulesNotifier::addRule(config::Rule rule) {
    auto rules = state().rules;
    // In a list numbered 0 to 2 the new rule gets 3, so the sort in `publishAndWrite` leaves it
    // last.
    rule.set_list_order(static_cast<quint32>(rules.size()));
    rule.set_enabled(true);
    rules.push_back(std::move(rule));
    return publishAndWrite(std::move(rules));
}

RuleStoreResult RulesNotifier::updateRule(const config::Rule& rule) {
    auto rules = state().rules;
    const auto it = std::ranges::find_if(rules, [&](const config::Rule& r) { return r.list_order() == rule.list_order(); });
    // A rule that is not found counts as success: nothing is published or written.
    if (it == rules.end()) return {};
    *it = rule;
    return publishAndWrite(std::move(rules));
}

RuleStoreResult RulesNotifier::deleteRule(std::uint32_t listOrder) {
    auto rules = state().rules;
    std::erase_if(rules, [&](const config::Rule& r) { return r.list_order() == listOrder; });
    renumber(rules);
    return publishAndWrite(std::move(rules));
}

RuleStoreResult RulesNotifier::updateEnabled(bool enabled, std::uint32_t listOrder) {
    auto rules = state().rules;
    const auto it = std::ranges::find_if(rules, [&](const config::Rule& r) { return r.list_order() == listOrder; });
    if (it == rules.end()) return {};
    it->set_enabled(enabled);
    return publishAndWrite(std::move(rules));
}

// `newIndex` may equal the count, which means a drop behind the last rule. Indexes outside the
// range change nothing and yield success.
RuleStoreResult RulesNotifier::reorder(int oldIndex, int newIndex) {
    auto rules = state().rules;
    const auto count = static_cast<int>(rules.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) return {};
    config::Rule moved = std::move(rules[static_cast<std::size_t>(oldIndex)]);
    rules.erase(rules.begin() + oldIndex);
    // Removing the rule shifts everything behind it down by one. Moving index 0 to 3 in A B C D
    // leaves B C D, and inserting at 2 gives B C A D; a move towards the front needs no
    // correction.
    const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    rules.insert(rules.begin() + target, std::move(moved));
    // Must come before `publishAndWrite`: its sort goes by list order, and with the old numbers it
    // would undo the move.
    renumber(rules);
    return publishAndWrite(std::move(rules));
}

RuleStoreResult RulesNotifier::resetRules() {
    if (!_file || !QFileInfo::exists(*_file)) return {};
    QFile file(*_file);
    if (!file.remove()) {
        logger().warning(QStringLiteral("error deleting route rules"), file.errorString());
        return std::unexpected(file.errorString());
    }
    // Reached only once the file is deleted; a failed deletion returns above with the list and the
    // rollback copy unchanged.
    _onDisk.clear();
    setState(RuleList{});
    return {};
}

// The sort by list order still applies, so rules arriving with the orders 2, 0, 1 are published as
// 0, 1, 2.
RuleStoreResult RulesNotifier::replaceAll(std::vector<config::Rule> rules) { return publishAndWrite(std::move(rules)); }

const state::NotifierProvider<RulesNotifier> rulesNotifierProvider(QStringLiteral("rulesNotifierProvider"),
                                                                  state::Lifetime::autoDispose);

}  // namespace zarvo
