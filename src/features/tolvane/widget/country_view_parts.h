#pragma once

// Small helpers the country views share.

#include "ui/theme/icons.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace zarvo::country_views {

inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A plain-text label with its object name and, when given, its text role.
inline QLabel* plainLabel(QWidget* parent, const QString& objectName, const QString& role, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    if (!role.isEmpty()) label->setProperty("role", role);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QPixmap iconPixmap(const QString& name, const QColor& color, int size) {
    return ui::Icons::icon(name, color, size).pixmap(size, size);
}

}  // namespace zarvo::country_views
