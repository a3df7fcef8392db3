#include "ui/theme/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

namespace zarvo::ui {

namespace {
const QString& loadedFamily() {
    static const QString family = [] {
        for (const char* path : {"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
                                 "/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf"}) {
            if (!QFile::exists(QString::fromLatin1(path))) continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                return QFontDatabase::applicationFontFamilies(id).first();
        }
        return QString();
    }();
    return family;
}
}  // namespace

bool Icons::available() { return !loadedFamily().isEmpty(); }
QString Icons::fontFamily() { return loadedFamily(); }

QIcon Icons::icon(const QString& name, const QColor& color, int size) {
    if (!available()) return {};
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(loadedFamily());
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace zarvo::ui
