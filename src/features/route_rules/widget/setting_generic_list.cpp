/*
 * Turns the common row into a list display by rearranging the layout its base constructor has
 * built, then filling a count label and a chip strip from the same values. Each setValues call
 * replaces what was shown before.
 */
#include "features/route_rules/widget/setting_generic_list.h"

#include "features/route_rules/widget/setting_row_parts.h"
#include "features/route_rules/widget/setting_detail_chips.h"
#include "ui/widget/elided_label.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zarvo {

SettingGenericList::SettingGenericList(QString title, bool shortenValues, QWidget* parent)
    : SettingRow(std::move(title), parent), _shorten(shortenValues) {
    // The count stands at the end of the title's line; the chips replace the subtitle.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Taking a widget out of the layout leaves it a child of the row, so the title can move to the
    // new line.
    column->removeWidget(_title);
    column->removeWidget(_subtitle);
    // Outside the layout the subtitle would still be painted at its old place.
    _subtitle->hide();
    auto* line = new QHBoxLayout();
    line->addWidget(_title, 1);
    _count = setting_rows::plainLabel(this);
    _count->setObjectName(QStringLiteral("rowCount"));
    line->addWidget(_count);
    column->addLayout(line);
    // The side margins move to the title's line, so the strip can scroll across the full width.
    column->setContentsMargins(0, 8, 0, 0);
    line->setContentsMargins(16, 4, 16, 4);
    _chips = new SettingDetailChips(this);
    column->addWidget(_chips);
    column->addSpacing(8);
    _chips->hide();
}

void SettingGenericList::setValues(const QStringList& values) {
    _count->setText(QString::number(values.size()));
    std::vector<ChipValue> chips;
    chips.reserve(values.size());
    for (const QString& value : values) chips.push_back({std::nullopt, value});
    _chips->setValues(chips, {}, _shorten);
    // A hidden strip takes no room in the layout.
    _chips->setVisible(!values.isEmpty());
    setAccessibleDescription(_count->text());
}

QString SettingGenericList::countText() const { return _count->text(); }

}  // namespace zarvo
