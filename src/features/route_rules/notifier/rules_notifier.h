#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "v2/config/route_rule.pb.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarvo {

// The user's routing rules in list order.
struct RuleList {
    std::vector<config::Rule> rules;

    // Field by field: an empty list field equals an unset one, a single field set to its default
    // differs from the same field unset.
    bool operator==(const RuleList& other) const;
    QString toString() const;
};

bool sameRule(const config::Rule& a, const config::Rule& b);

// What a change of the rule list yields: nothing, or why the rule file could not be written.
using RuleStoreResult = std::expected<void, QString>;

// The one owner of the routing-rule list. It reads the rule file "route_rule.proto" of the base
// folder when it is built, publishes every change and then rewrites the file whole (atomically).
// A write that fails is logged and shown, and the published list goes back to what the file
// holds. A file that was read and cannot be decoded is moved aside (kept as
// "route_rule.proto.damaged", or "route_rule.proto.damaged-<n>" when an earlier copy is kept
// there), the list starts empty and a dialog says so naming the kept file, so a damaged file never
// blocks connecting (one that cannot be moved is left as it is, like one that cannot be opened). A file that cannot be opened (its permissions) is left as it is: the list starts
// empty, an error notice says so, and no write replaces the file until a rebuild can read it.
// While the folders are not known yet the list is empty and nothing can be written.
//
// The exchange operations move the whole list out and in (see data/rule_exchange.h); each yields
// whether it was done, tells the user through a notice and catches every failure.
class RulesNotifier final : public state::Notifier<RuleList>,
                            public std::enable_shared_from_this<RulesNotifier>,
                            private log::AppLogger<RulesNotifier> {
public:
    RuleList build(state::Ref& ref) override;

    // Gives `rule` the list order of the current count of rules, switches it on and appends it.
    RuleStoreResult addRule(config::Rule rule);
    // Replaces the first rule with the same list order; none: nothing happens.
    RuleStoreResult updateRule(const config::Rule& rule);
    // Removes every rule with that list order and numbers the rest 0 to n-1.
    RuleStoreResult deleteRule(std::uint32_t listOrder);
    // Switches the first rule with that list order on or off; none: nothing happens.
    RuleStoreResult updateEnabled(bool enabled, std::uint32_t listOrder);
    // Moves the rule at `oldIndex` to `newIndex` as a reorderable list reports a drop (the new
    // index counts positions before the removal), then numbers all rules 0 to n-1.
    RuleStoreResult reorder(int oldIndex, int newIndex);
    // Deletes the file and empties the list; without a file nothing changes.
    RuleStoreResult resetRules();
    // Replaces the whole list with `rules` as they come (their list orders kept) and writes.
    RuleStoreResult replaceAll(std::vector<config::Rule> rules);

    // The exchange link on the clipboard.
    QCoro::Task<bool> exportJsonToClipboard();
    // The JSON file at a path the user chooses (it must end in ".json").
    QCoro::Task<bool> saveRulesAsJsonFile();
    // The "routeRule" parameter of the link on the clipboard; none: false, no notice.
    QCoro::Task<bool> importRulesFromClipboard();
    // A JSON file the user chooses.
    QCoro::Task<bool> importRulesFromJsonFile();
    // A link's payload, after the user confirms.
    QCoro::Task<bool> importRulesFromDeepLink(QString payload);
    // Replaces the list with the payload's rules and writes; the success notice on success. A
    // payload that cannot be read is the error, passed on; a failed write yields false (the write
    // has logged and shown it).
    std::expected<bool, QString> importRules(const QString& payload);

    // The rule file, or none while the folders are not known.
    const std::optional<QString>& file() const { return _file; }

    static constexpr const char* kFileName = "route_rule.proto";

private:
    RuleStoreResult publishAndWrite(std::vector<config::Rule> rules);
    void showError(state::Ref& ref, const QString& text);
    // The dialog that names where a damaged file was kept.
    void tellSetAside(state::Ref& ref, const QString& title, const QString& message);
    // As `importRules`, without the success notice.
    std::expected<bool, QString> importPayload(const QString& payload);

    std::optional<QString> _file;
    // The file on disk could not be read and is kept: nothing may be written over it.
    bool _unreadable = false;
    // What the file holds: the list a failed write goes back to.
    std::vector<config::Rule> _onDisk;
};

// Auto-disposed: released as soon as its last observer leaves; the option document observes it.
extern const state::NotifierProvider<RulesNotifier> rulesNotifierProvider;

}  // namespace zarvo
