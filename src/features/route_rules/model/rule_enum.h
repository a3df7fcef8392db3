#pragma once

#include "core/localization/translations.h"
#include "v2/config/route_rule.pb.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace zarvo {

// Every field of a routing rule (`config::Rule`), in field-number order: a value's field number is
// its position plus one.
enum class RuleEnum {
    listOrder,
    enabled,
    name,
    outbound,
    ruleSet,
    packageName,
    processName,
    processPath,
    network,
    portRange,
    sourcePortRange,
    protocol,
    ipCidr,
    sourceIpCidr,
    domain,
    domainSuffix,
    domainKeyword,
    domainRegex,
};

inline constexpr std::array kRuleEnumValues{
    RuleEnum::listOrder,     RuleEnum::enabled,     RuleEnum::name,          RuleEnum::outbound,
    RuleEnum::ruleSet,       RuleEnum::packageName, RuleEnum::processName,   RuleEnum::processPath,
    RuleEnum::network,       RuleEnum::portRange,   RuleEnum::sourcePortRange, RuleEnum::protocol,
    RuleEnum::ipCidr,        RuleEnum::sourceIpCidr, RuleEnum::domain,       RuleEnum::domainSuffix,
    RuleEnum::domainKeyword, RuleEnum::domainRegex,
};

constexpr int ruleFieldNumber(RuleEnum field) { return static_cast<int>(field) + 1; }

// The value's own name ("domainSuffix").
QString ruleEnumName(RuleEnum field);
// "RuleEnum." and the value's name.
QString ruleEnumText(RuleEnum field);
// The key of the field's title in the text map `pages.settings.routing.routeRule.rule.tileTitle`
// ("domain_suffixe"); none for `listOrder` and `enabled`, whose title is their own name.
std::optional<QString> ruleTitleKey(RuleEnum field);
// The title of the field in the editor and the rule list. A text tree without the field's entry is
// a programming error (throws).
QString presentRuleField(RuleEnum field, const Translations& t);

// Checks one entered value: nothing when it is accepted, else the message to show. An absent value
// is checked as the text "null".
using RuleValueCheck = std::function<std::optional<QString>(const std::optional<QString>&)>;
// The check of the field's entries, for the fields whose entries have a fixed form.
std::optional<RuleValueCheck> ruleFieldValidator(RuleEnum field, const Translations& t);

// The titles of the rule's choice values, from the text tree.
QString outboundTitle(config::Outbound outbound, const Translations& t);
QString networkTitle(config::Network network, const Translations& t);
QString protocolTitle(config::Protocol protocol, const Translations& t);

}  // namespace zarvo
