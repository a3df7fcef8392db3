/*
 * Builds the sheet that offers ready-made routing rules and lets the user drag it taller. The
 * constructor asks `predefinedRules` for the list in the current language and turns it into one
 * button per rule inside a scroll area. A press hands that button's rule to the caller and then
 * closes the sheet. The height lives in one shared value, the drag's share of the parent's height,
 * which both `sizeHint` and `eventFilter` turn into pixels.
 */
#include "features/settings/widget/routing_sheets.h"

#include "ui/texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo {

std::vector<config::Rule> predefinedRules(const Translations& texts) {
    const auto& predefined = texts.pages().settings().routing().predefinedRules();
    const auto make = [](const QString& name, std::initializer_list<const char*> ruleSets) {
        config::Rule rule;
        rule.set_name(name.toStdString());
        rule.set_enabled(true);
        rule.set_outbound(config::direct);
        for (const char* set : ruleSets) rule.add_rule_set(set);
        return rule;
    };
    return {make(predefined.ads().name(), {"geosite-category-ads-all"}),
            make(predefined.bypassLan().name(), {"geosite-private", "geoip-private"})};
}

PredefinedRulesModal::PredefinedRulesModal(const Translations& texts, std::function<void(const config::Rule&)> add, QWidget* parent)
    : ui::BottomSheet(true, parent) {
    setObjectName(QStringLiteral("predefinedRulesModal"));
    content()->setContentsMargins(0, 8, 0, 0);
    content()->setSpacing(0);
    content()->addWidget(makeDragHandle(24));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    body->setProperty("role", QStringLiteral("sheetBody"));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 12, 0, 12);
    list->setSpacing(0);
    const auto rules = predefinedRules(texts);
    // The divider goes in front of each entry but the first, so two rules give one divider and
    // none hangs at either end.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(body);
            divider->setFrameShape(QFrame::HLine);
            divider->setProperty("role", QStringLiteral("divider"));
            divider->setFixedHeight(1);
            auto* inset = new QHBoxLayout();
            inset->setContentsMargins(16, 0, 16, 0);
            inset->addWidget(divider);
            list->addLayout(inset);
        }
        auto* entry = new QPushButton(QString::fromStdString(rules[i].name()), body);
        entry->setObjectName(QStringLiteral("predefinedRule%1").arg(i));
        entry->setProperty("role", QStringLiteral("sheetEntry"));
        entry->setMinimumHeight(56);
        // The handler outlives the constructor, while `rules` ends with it, so each button
        // captures its own copy of the rule.
        const config::Rule rule = rules[i];
        connect(entry, &QPushButton::clicked, this, [this, add, rule] {
            // Without an `add` callback a press only closes the sheet.
            if (add) add(rule);
            dismiss();
        });
        list->addWidget(entry);
        _entries << entry;
    }
    // The body is stretched to the viewport's height, so this takes up the spare space and keeps
    // the entries at the top.
    list->addStretch(1);
    scroll->setWidget(body);
    content()->addWidget(scroll, 1);
}

int PredefinedRulesModal::maximumHeightIn(int available) const { return int(available * kMaxShare); }

// The current share decides the height, not the content: in a parent 800 high the opening share of
// 0.6 gives 480. Without a parent the height is worked out from 600, which gives 360.
QSize PredefinedRulesModal::sizeHint() const {
    const int available = parentWidget() ? parentWidget()->height() : 600;
    return {BottomSheet::sizeHint().width(), int(available * _drag.share())};
}

// Drag events end here even when `follow` reports no change; all others go to the base class. The
// bottom edge stays on the parent's bottom while the top moves: with a parent 800 high and a share
// of 0.75 the sheet is 600 high and starts at y = 200.
bool PredefinedRulesModal::eventFilter(QObject* watched, QEvent* event) {
    if (!ui::SheetDrag::isDragEvent(event)) return ui::BottomSheet::eventFilter(watched, event);
    // Dragged up, the sheet grows up to its largest share; dragged down, back to where it opened.
    if (parentWidget() && _drag.follow(event, parentWidget()->height())) {
        const int available = parentWidget()->height();
        const int h = int(available * _drag.share());
        setGeometry(x(), available - h, width(), h);
    }
    return true;
}

}  // namespace zarvo
