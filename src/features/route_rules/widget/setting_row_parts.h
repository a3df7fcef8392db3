#pragma once

#include <QLabel>

namespace zarvo::setting_rows {

// A plain-text label that lets the mouse through to the row or strip under it.
inline QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace zarvo::setting_rows
