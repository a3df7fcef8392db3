/*
 * Maps rule fields and choice values to their names, titles and input checks. Two tables indexed
 * by the enum's position give a field's own name and its title key; the key, or a choice value's
 * protobuf name, is then looked up in the text tree. A missing entry throws instead of showing a
 * blank title. The checks pair a validator function with a translated message.
 */
#include "features/route_rules/model/rule_enum.h"

#include "utils/validators.h"

#include <stdexcept>

namespace zarvo {

namespace {

// Must keep the enum's order, since the position is the index: domainSuffix is 15 here and field
// number 16. An entry too many fails to compile, but one too few leaves a null pointer at the end.
constexpr std::array<const char*, kRuleEnumValues.size()> kNames{
    "listOrder",     "enabled",      "name",   "outbound",     "ruleSet",       "packageName",
    "processName",   "processPath",  "network", "portRange",   "sourcePortRange", "protocol",
    "ipCidr",        "sourceIpCidr", "domain", "domainSuffix", "domainKeyword", "domainRegex",
};

// Same order as above. A null marks a field titled by its own name. The other strings have to
// match the text tree's keys letter for letter, "domain_suffixe" included.
constexpr std::array<const char*, kRuleEnumValues.size()> kTitleKeys{
    nullptr,           nullptr,        "name",   "outbound",       "rule_set",          "package_name",
    "process_name",    "process_path", "network", "port_range",    "source_port_range", "protocol",
    "ip_cidr",         "source_ip_cidr", "domain", "domain_suffixe", "domain_keyword",  "domain_regex",
};

QString mapEntry(const TextMap& map, const QString& key, const char* what) {
    const auto text = map.value(key);
    if (!text) throw std::logic_error(std::string("no title for the ") + what + " value " + key.toStdString());
    return *text;
}

// The returned function owns its copy of the message, so it can outlive the translations it came
// from. A later change of language therefore needs a new check.
RuleValueCheck check(bool (*accepts)(QStringView), QString message) {
    return [accepts, message = std::move(message)](const std::optional<QString>& value) -> std::optional<QString> {
        const QString text = value.value_or(QStringLiteral("null"));
        if (accepts(text)) return std::nullopt;
        return message;
    };
}

}  // namespace

QString ruleEnumName(RuleEnum field) { return QString::fromLatin1(kNames[static_cast<std::size_t>(field)]); }

QString ruleEnumText(RuleEnum field) { return QStringLiteral("RuleEnum.") + ruleEnumName(field); }

std::optional<QString> ruleTitleKey(RuleEnum field) {
    const char* key = kTitleKeys[static_cast<std::size_t>(field)];
    if (key == nullptr) return std::nullopt;
    return QString::fromLatin1(key);
}

QString presentRuleField(RuleEnum field, const Translations& t) {
    const auto key = ruleTitleKey(field);
    // Only listOrder and enabled have no key, so they skip the lookup that could throw.
    if (!key) return ruleEnumName(field);
    return mapEntry(t.pages().settings().routing().routeRule().rule().tileTitle(), *key, "rule field");
}

std::optional<RuleValueCheck> ruleFieldValidator(RuleEnum field, const Translations& t) {
    const auto& rule = t.pages().settings().routing().routeRule().rule();
    switch (field) {
    case RuleEnum::ruleSet: return check(&isUrl, rule.validUrl());
    case RuleEnum::processName: return check(&isProcessName, rule.validProcessName());
    case RuleEnum::processPath: return check(&isProcessPath, rule.validProcessPath());
    case RuleEnum::portRange:
    case RuleEnum::sourcePortRange: return check(&isPortOrPortRange, rule.validPortRange());
    case RuleEnum::ipCidr:
    case RuleEnum::sourceIpCidr: return check(&isIpCidr, rule.validIpCidr());
    case RuleEnum::domain: return check(&isDomain, rule.validDomain());
    case RuleEnum::domainSuffix: return check(&isDomainSuffix, rule.validDomainSuffix());
    // The remaining fields get no check at all, which differs from a check that accepts
    // everything: the caller receives an empty optional. A newly added field also lands here until
    // it has a case.
    default: return std::nullopt;
    }
}

QString outboundTitle(config::Outbound outbound, const Translations& t) {
    // The key is the value's name in the protobuf schema, so renaming a value there needs the same
    // change in the text tree. Networks and protocols below work alike.
    return mapEntry(t.pages().settings().routing().routeRule().rule().outbound(),
                    QString::fromStdString(config::Outbound_Name(outbound)), "outbound");
}

QString networkTitle(config::Network network, const Translations& t) {
    return mapEntry(t.pages().settings().routing().routeRule().rule().network(),
                    QString::fromStdString(config::Network_Name(network)), "network");
}

QString protocolTitle(config::Protocol protocol, const Translations& t) {
    return mapEntry(t.pages().settings().routing().routeRule().rule().protocol(),
                    QString::fromStdString(config::Protocol_Name(protocol)), "protocol");
}

}  // namespace zarvo
