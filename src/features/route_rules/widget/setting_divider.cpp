/*
 * Lays out a horizontal separator once, in its constructor: either a bare line, or an icon and a
 * title between two lines. The child widgets belong to the divider through their parent and no
 * pointer to them is kept, so the title has no setter here.
 */
#include "features/route_rules/widget/setting_divider.h"

#include "features/route_rules/widget/setting_row_parts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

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

SettingDivider::SettingDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingDivider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    row->addWidget(line);
}

SettingDivider::SettingDivider(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingDivider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    // The layout adds no spacing of its own, so the gaps of 8, 2 and 8 below are the whole
    // distance between the parts.
    row->setSpacing(0);
    const auto line = [this] {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setProperty("role", QStringLiteral("divider"));
        l->setFixedHeight(1);
        return l;
    };
    // The two lines alone have a stretch, and an equal one, which centres the icon and title. At
    // 300 wide with a 100 wide title, 134 remain, so each line gets 67.
    row->addWidget(line(), 1);
    row->addSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::Icons::icon(QStringLiteral("warning"), ui::schemeOfPalette(icon->palette()).warning, 16).pixmap(16, 16));
    row->addWidget(icon);
    row->addSpacing(2);
    auto* label = setting_rows::plainLabel(this);
    label->setObjectName(QStringLiteral("dividerTitle"));
    label->setProperty("role", QStringLiteral("titleSmall"));
    label->setText(title);
    row->addWidget(label);
    row->addSpacing(8);
    row->addWidget(line(), 1);
}

}  // namespace zarvo
