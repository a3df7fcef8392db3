/*
 * Provides the frame that concrete rows build on: a button with its own vertical layout holding a
 * title and a subtitle. The setters keep the accessible name and description equal to the visible
 * texts, and the size hints come from the layout, with a minimum height.
 */
#include "features/route_rules/widget/setting_row.h"

#include "features/route_rules/widget/setting_row_parts.h"
#include "ui/theme/theme.h"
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

SettingRow::SettingRow(QString title, QWidget* parent) : QPushButton(parent) {
    setProperty("role", QStringLiteral("settingRow"));
    setMinimumHeight(ui::sizes::rowMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(2);
    _title = setting_rows::plainLabel(this);
    _title->setObjectName(QStringLiteral("rowTitle"));
    _title->setText(title);
    // A value: one line, cut with an ellipsis at its end when it does not fit.
    _subtitle = new ui::ElidedLabel(QString(), this);
    _subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    _subtitle->setProperty("role", QStringLiteral("hint"));
    // Without this the subtitle would be the widget under the pointer instead of the button.
    _subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    setAccessibleName(title);
    alignTexts();
}

QString SettingRow::title() const { return _title->text(); }
QString SettingRow::subtitle() const { return _subtitle->text(); }

void SettingRow::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The alignment is stored as a fixed side, so it has to be worked out again when the direction
    // flips.
    if (event->type() == QEvent::LayoutDirectionChange) alignTexts();
}

void SettingRow::alignTexts() {
    // Texts start at the reading start of the page, whatever their own direction.
    const Qt::Alignment align = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    _title->setAlignment(align);
}

QSize SettingRow::sizeHint() const {
    // The layout's hint covers the child texts, which the button itself knows nothing about.
    const QSize content = layout() ? layout()->sizeHint() : QPushButton::sizeHint();
    return {content.width(), std::max(content.height(), ui::sizes::rowMinHeight)};
}

// A minimum width of 0 lets a narrow page squeeze the row below its texts' width, while the height
// is kept.
QSize SettingRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SettingRow::setTitle(const QString& title) {
    _title->setText(title);
    setAccessibleName(title);
}

void SettingRow::setSubtitleText(const QString& text) {
    _subtitle->setText(text);
    setAccessibleDescription(text);
}

}  // namespace zarvo
