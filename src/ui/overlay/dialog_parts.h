#pragma once

// What the framed dialogs share: their widths, their texts with an English fallback and their
// plain message label.

#include "core/localization/translations.h"

#include <QString>
#include <QStringView>

class QLabel;

namespace zarvo::ui::dialog_parts {

inline constexpr int kAlertWidth = 468;
inline constexpr int kMinWidth = 280;
inline constexpr int kMaxWidth = 560;

// The text at `key`, else `english`.
QString text(const Translations& texts, QStringView key, const char* english);

// A word-wrapped plain-text label named `objectName` whose text can be selected.
QLabel* plainLabel(const QString& value, const QString& objectName);

}  // namespace zarvo::ui::dialog_parts
