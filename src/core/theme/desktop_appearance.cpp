#include "core/theme/desktop_appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace zarvo {

namespace {
bool gDesktopDark = false;

bool paletteIsDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }
}  // namespace

bool DesktopAppearance::dark() {
    // While no palette of the app's own is set, the application palette is the desktop's.
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette)) gDesktopDark = paletteIsDark(QGuiApplication::palette());
    return gDesktopDark;
}

void DesktopAppearance::refresh() {
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette)) {
        dark();
        return;
    }
    const QPalette own = QGuiApplication::palette();
    QGuiApplication::setPalette(QPalette());
    gDesktopDark = paletteIsDark(QGuiApplication::palette());
    QGuiApplication::setPalette(own);
}

}  // namespace zarvo
