#pragma once

#include "core/localization/translations.h"

namespace zarvo::ui {

// The plain text at a dotted key of the tree, or `fallback` for an unknown key or a text that
// takes arguments.
inline QString textAt(const Translations& texts, QStringView key, const QString& fallback = {}) {
    const auto value = texts[key];
    if (!value) return fallback;
    if (const QString* s = std::get_if<QString>(&*value)) return *s;
    return fallback;
}

}  // namespace zarvo::ui

class QWidget;

namespace zarvo::ui {

// Sets the text of every label and button under `root` that names its text by the dynamic
// property "textKey" (and its accessible name, for buttons).
void retranslateTree(QWidget* root, const Translations& texts);

}  // namespace zarvo::ui
