#pragma once

// The toolkit's own localised OK and cancel labels, in upper case, for the dialogs that use them
// instead of the text tree's.

#include <QCoreApplication>
#include <QLocale>
#include <QString>

namespace zarvo::ui {

inline QString toolkitLabel(const char* text) {
    QString label = QCoreApplication::translate("QPlatformTheme", text);
    label.remove(QLatin1Char('&'));
    return QLocale().toUpper(label);
}

inline QString toolkitOkLabel() { return toolkitLabel("OK"); }
inline QString toolkitCancelLabel() { return toolkitLabel("Cancel"); }

}  // namespace zarvo::ui
