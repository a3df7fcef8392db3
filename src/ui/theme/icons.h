#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zarvo::ui {

// Icons of the Material Icons font (Debian package fonts-material-design-icons-iconfont), drawn
// by ligature name ("home", "settings") and tinted; an empty icon when the font is missing.
class Icons {
public:
    static QIcon icon(const QString& name, const QColor& color, int size = 24);
    // Whether the icon font could be loaded.
    static bool available();
    static QString fontFamily();
};

}  // namespace zarvo::ui
