#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

namespace zarvo::ui {

// Icons of the Material Icons font (Debian package fonts-material-design-icons-iconfont), drawn
// by ligature name ("home", "settings") and tinted; an empty icon when the font is missing. As a
// GUI application starts, the icon font and the application font are loaded and drawn once in the
// event loop's first turns, a step per turn, so the first page that shows an icon does not.
class Icons {
public:
    static QIcon icon(const QString& name, const QColor& color, int size = 24);
    // Whether the icon font could be loaded.
    static bool available();
    static QString fontFamily();
};

// An icon that follows its widget: drawn in a colour of the widget's palette and, where it has a
// right-to-left form (an arrow, a chevron), pointing the way the widget's layout reads.
struct LiveIcon {
    QString name{};
    // The icon in a right-to-left layout (empty: `name` in both directions).
    QString rightToLeftName{};
    QPalette::ColorRole role = QPalette::WindowText;
    int size = 24;
    // The colour from the widget's palette, where a role alone does not give it.
    std::function<QColor(const QPalette&)> colour{};
    // The opacity of the icon drawn while the widget is disabled (0: the style's own).
    double disabledOpacity = 0;
};

// Shows `icon` on `target` (a button's icon, a label's pixmap) and draws it again whenever the
// target's palette, style or layout direction changes, so a live theme or language switch reaches
// it. A later call replaces the icon; an empty name clears it. The drawn name and colour are kept
// in the target's "iconName" and "iconColor" properties.
void setLiveIcon(QWidget* target, LiveIcon icon);

}  // namespace zarvo::ui
