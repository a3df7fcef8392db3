#pragma once

// Small pieces shared by the edition's cards.

#include "ui/theme/color_scheme.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

namespace zarvo {

// Fills `owner` with one card (a frame with the given stylesheet role, none for a plain one), 16
// from the sides and 8 from the neighbours, and gives the card's column: content padded by 16,
// items 12 apart.
QVBoxLayout* tolvaneCardColumn(QWidget* owner, const QString& role = QString());
// A 32-pixel icon of the Material Icons font in `color`.
QLabel* tolvaneIcon(QWidget* parent, const QString& name, QColor ui::ColorScheme::*role);
// A centred, wrapping plain text.
QLabel* tolvaneText(QWidget* parent, const QString& objectName, const QString& text);
// A transparent icon that keeps an icon's room in a button.
QIcon tolvaneBlankIcon(QSize size);

}  // namespace zarvo
