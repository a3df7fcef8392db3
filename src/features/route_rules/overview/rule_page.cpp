/*
 * Shows one rule as a column of rows and edits it through the notifier found by the page's order
 * id. The constructor builds the rows from a fixed plan and connects them to that notifier. A
 * change made in a row goes there and comes back through the observer that stores the rule and
 * fills the rows. Texts arrive separately, and rendering waits until both are there. The helpers
 * before the page turn order ids into route parameters and read ids and field names back from
 * them.
 */
#include "features/route_rules/overview/rule_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/route_rules/overview/rule_page_parts.h"
#include "features/route_rules/widget/setting_checkbox.h"
#include "features/route_rules/widget/setting_divider.h"
#include "features/route_rules/widget/setting_generic_list.h"
#include "features/route_rules/widget/setting_radio.h"
#include "features/route_rules/widget/setting_row.h"
#include "features/route_rules/widget/setting_text.h"
#include "features/route_rules/widget/tinted_button.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zarvo {

using rule_pages::barButton;
using rule_pages::pageTitle;

namespace {

// The position in this list is sent to the notifier as the choice's number, so "block" means 3,
// and render selects by the name that config::Outbound_Name gives. Order and spelling both have to
// agree with the config enumeration; the same goes for the network names.
const QString kOutboundNames[] = {QStringLiteral("proxy"), QStringLiteral("direct"), QStringLiteral("direct_with_fragment"),
                                  QStringLiteral("block")};
const QString kNetworkNames[] = {QStringLiteral("all"), QStringLiteral("tcp"), QStringLiteral("udp")};

QHash<QString, QString> hashOf(const TextMap& map) {
    QHash<QString, QString> out;
    for (const auto& [key, text] : map) out.insert(key, text);
    return out;
}

QStringList listOf(const google::protobuf::RepeatedPtrField<std::string>& values) {
    QStringList out;
    out.reserve(values.size());
    for (const std::string& v : values) out << QString::fromStdString(v);
    return out;
}

// The list of a list field of the rule.
QStringList listField(const config::Rule& rule, RuleEnum field) {
    // A list field added here also belongs in isRuleListField, and the other way round. A field
    // without a case here would show its row as an empty list.
    switch (field) {
        case RuleEnum::ruleSet: return listOf(rule.rule_set());
        case RuleEnum::packageName: return listOf(rule.package_name());
        case RuleEnum::processName: return listOf(rule.process_name());
        case RuleEnum::processPath: return listOf(rule.process_path());
        case RuleEnum::portRange: return listOf(rule.port_range());
        case RuleEnum::sourcePortRange: return listOf(rule.source_port_range());
        case RuleEnum::ipCidr: return listOf(rule.ip_cidr());
        case RuleEnum::sourceIpCidr: return listOf(rule.source_ip_cidr());
        case RuleEnum::domain: return listOf(rule.domain());
        case RuleEnum::domainSuffix: return listOf(rule.domain_suffix());
        case RuleEnum::domainKeyword: return listOf(rule.domain_keyword());
        case RuleEnum::domainRegex: return listOf(rule.domain_regex());
        default: return {};
    }
}

// The rows of the rule page, in order: a field, or a divider (with its title key, if any).
struct RowPlan {
    // Empty for a divider; only then is tunDivider read.
    std::optional<RuleEnum> field;
    bool tunDivider = false;
};
constexpr std::optional<RuleEnum> kDivider = std::nullopt;
// Drives the constructor's loop, so the position here is the position on the page. Of the 20
// entries 15 are fields and get a place in _fieldRows; a field not listed, such as packageName,
// has no row, and rowOf gives null for it.
const RowPlan kRows[] = {
    {RuleEnum::name, false},          {RuleEnum::outbound, false},      {kDivider, false},
    {RuleEnum::ruleSet, false},       {kDivider, true},                 {RuleEnum::processName, false},
    {RuleEnum::processPath, false},   {kDivider, false},                {RuleEnum::network, false},
    {RuleEnum::portRange, false},     {RuleEnum::sourcePortRange, false}, {RuleEnum::protocol, false},
    {kDivider, false},                {RuleEnum::ipCidr, false},        {RuleEnum::sourceIpCidr, false},
    {kDivider, false},                {RuleEnum::domain, false},        {RuleEnum::domainSuffix, false},
    {RuleEnum::domainKeyword, false}, {RuleEnum::domainRegex, false},
};

}  // namespace

QString orderIdParam(const RuleOrderId& orderId) {
    return orderId ? QString::number(*orderId) : QStringLiteral("new");
}

// Undoes orderIdParam: "7" gives 7. Whatever toUInt can't read gives none, which stands for a new
// rule; that covers "new", an empty text, "-1" and a number too large for 32 bits such as
// 4294967296.
RuleOrderId orderIdFromParam(const QString& param) {
    bool ok = false;
    const uint value = param.toUInt(&ok);
    if (!ok) return std::nullopt;
    return std::uint32_t(value);
}

// Compares the whole name, so case matters, and gives none for an unknown one; makeRoutingPage
// then opens no list editor.
std::optional<RuleEnum> ruleEnumFromParam(const QString& param) {
    for (const RuleEnum field : kRuleEnumValues)
        if (ruleEnumName(field) == param) return field;
    return std::nullopt;
}

// Decides which fields makeRoutingPage lets through to the list editor.
bool isRuleListField(RuleEnum field) {
    switch (field) {
        case RuleEnum::ruleSet:
        case RuleEnum::packageName:
        case RuleEnum::processName:
        case RuleEnum::processPath:
        case RuleEnum::portRange:
        case RuleEnum::sourcePortRange:
        case RuleEnum::ipCidr:
        case RuleEnum::sourceIpCidr:
        case RuleEnum::domain:
        case RuleEnum::domainSuffix:
        case RuleEnum::domainKeyword:
        case RuleEnum::domainRegex: return true;
        default: return false;
    }
}

// ---- rule page -----------------------------------------------------------------------------------

RulePage::RulePage(state::Container& container, RuleOrderId orderId, RuleEditorNavigation nav, QWidget* parent)
    : QWidget(parent), _container(container), _orderId(orderId), _nav(std::move(nav)) {
    auto* column = ui::setUpPage(this, QStringLiteral("RulePage"));
    column->setContentsMargins(0, 12, 0, 0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 0);
    if (_nav.back) bar->addWidget(ui::makeBackButton(this, _nav.back));
    _title = pageTitle(this);
    bar->addWidget(_title, 1);
    _save = barButton(this, QStringLiteral("saveRule"), QStringLiteral("check"));
    _save->setEnabled(false);
    connect(_save, &QToolButton::clicked, this, &RulePage::save);
    bar->addWidget(_save);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ruleRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 16);
    rows->setSpacing(0);
    for (const RowPlan& plan : kRows) {
        QWidget* row = nullptr;
        if (!plan.field) {
            // The blank title is a placeholder that retitle replaces once the texts have arrived.
            row = plan.tunDivider ? new SettingDivider(QStringLiteral(" "), body) : new SettingDivider(body);
            if (plan.tunDivider) {
                _tunDivider = row;
                _tunDividerTitle = row->findChild<QLabel*>(QStringLiteral("dividerTitle"));
            }
        } else {
            const RuleEnum field = *plan.field;
            SettingRow* fieldRow = nullptr;
            if (field == RuleEnum::name) {
                auto* text = new SettingText(container, QString(), body);
                text->onChanged = [this](QString value) { notifier()->update(RuleEnum::name, value); };
                fieldRow = text;
            } else if (field == RuleEnum::outbound || field == RuleEnum::network) {
                const bool outbound = field == RuleEnum::outbound;
                QStringList options;
                if (outbound)
                    for (const QString& n : kOutboundNames) options << n;
                else
                    for (const QString& n : kNetworkNames) options << n;
                auto* radio = new SettingRadio(container, QString(), options, outbound ? kOutboundNames[1] : kNetworkNames[0], body);
                // The row hands back an option's name, and its position becomes the number: "udp"
                // is 2. A name not among the options gives -1 and is dropped.
                radio->onChanged = [this, field, options](QString value) {
                    const int number = int(options.indexOf(value));
                    if (number >= 0) notifier()->update(field, RuleChoice{number});
                };
                fieldRow = radio;
            } else if (field == RuleEnum::protocol) {
                auto* box = new SettingCheckbox(container, QString(), body);
                // Sends the whole selection each time, not the difference. A name that the config
                // enumeration doesn't know is skipped, and nothing ticked sends an empty set.
                box->onChanged = [this](QStringList values) {
                    RuleChoices choices;
                    for (const QString& v : values) {
                        config::Protocol p{};
                        if (config::Protocol_Parse(v.toStdString(), &p)) choices.numbers << int(p);
                    }
                    notifier()->update(RuleEnum::protocol, choices);
                };
                fieldRow = box;
            } else {
                auto* list = new SettingGenericList(QString(), field == RuleEnum::ruleSet, body);
                connect(list, &QPushButton::clicked, this, [this, field] { openList(field); });
                fieldRow = list;
            }
            fieldRow->setObjectName(QStringLiteral("row.") + ruleEnumName(field));
            // render casts each row to the class chosen for its field above, so a change to one
            // needs the same change in the other.
            _fieldRows[field] = fieldRow;
            row = fieldRow;
        }
        rows->addWidget(row);
        _rows.push_back(row);
    }
    rows->addStretch(1);
    // The scroll area takes ownership of `body` here, which was made without a parent.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The rule and the texts may arrive in either order. render returns early without texts, and
    // this observer renders the stored rule, so the later of the two fills the rows. A change of
    // language redraws them the same way.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retitle();
        if (_rule) render(*_rule);
    });
    state::observe(this, container, ruleNotifierProvider(orderId), [this](const auto&, const config::Rule& rule) {
        _rule = rule;
        render(rule);
    });
    state::observe(this, container, isRuleEditedProvider(orderId), [this](const auto&, bool edited) { _save->setEnabled(edited); });
}

std::shared_ptr<RuleNotifier> RulePage::notifier() const { return _container.notifier(ruleNotifierProvider(_orderId)); }

SettingRow* RulePage::rowOf(RuleEnum field) const {
    const auto found = _fieldRows.find(field);
    return found == _fieldRows.end() ? nullptr : found->second;
}

// Sets titles only; the values in the rows, which also hold translated words, are left to render.
void RulePage::retitle() {
    if (!_texts) return;
    const auto& rule = _texts->pages().settings().routing().routeRule().rule();
    _title->setText(rule.title());
    _save->setAccessibleName(ui::textAt(*_texts, u"common.save"));
    if (_tunDividerTitle) _tunDividerTitle->setText(rule.onlyTunMode());
    for (const auto& [field, row] : _fieldRows) row->setTitle(presentRuleField(field, *_texts));
}

void RulePage::render(const config::Rule& rule) {
    if (!_texts) return;
    const auto& texts = _texts->pages().settings().routing().routeRule().rule();
    const QString empty = ui::textAt(*_texts, u"common.empty", QStringLiteral("Empty"));
    for (const auto& [field, row] : _fieldRows) {
        switch (field) {
            case RuleEnum::name:
                static_cast<SettingText*>(row)->setValue(QString::fromStdString(rule.name()), empty);
                break;
            // A rule without an outbound shows as proxy, and one without a network as all. These
            // defaults are only displayed; nothing is written to the rule.
            case RuleEnum::outbound:
                static_cast<SettingRadio*>(row)->setValue(
                    QString::fromStdString(config::Outbound_Name(rule.has_outbound() ? rule.outbound() : config::proxy)),
                    hashOf(texts.outbound()));
                break;
            case RuleEnum::network:
                static_cast<SettingRadio*>(row)->setValue(
                    QString::fromStdString(config::Network_Name(rule.has_network() ? rule.network() : config::all)),
                    hashOf(texts.network()));
                break;
            case RuleEnum::protocol: {
                QStringList names;
                for (const int p : rule.protocol()) names << QString::fromStdString(config::Protocol_Name(config::Protocol(p)));
                static_cast<SettingCheckbox*>(row)->setValues(names, hashOf(texts.protocol()), empty);
                break;
            }
            // Covers the remaining fields, which the constructor gave a SettingGenericList. A new
            // field with another kind of row needs a case of its own.
            default: static_cast<SettingGenericList*>(row)->setValues(listField(rule, field)); break;
        }
    }
}

// Passes on this page's order id, so the list editor opens for the same rule; a new rule travels
// as "new".
void RulePage::openList(RuleEnum field) {
    if (_nav.goNamed)
        _nav.goNamed(QStringLiteral("genericList"),
                     {{QStringLiteral("orderId"), orderIdParam(_orderId)}, {QStringLiteral("ruleEnum"), ruleEnumName(field)}});
}

// The button's state doubles as the precondition: while it is off, a call does nothing.
void RulePage::save() {
    if (!_save->isEnabled()) return;
    // A failed save keeps the page open. A successful one goes back, but only while the page is
    // still visible, since the callback from makeRoutingPage pops the router and doesn't name this
    // page.
    if (const auto saved = notifier()->save(); !saved) return;
    if (isVisible() && _nav.back) _nav.back();
}

}  // namespace zarvo
