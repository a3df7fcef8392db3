#include "ui/theme/icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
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

namespace {

// The first icon and the first text of a process cost tens of milliseconds on the main thread:
// adding the icon font to the font database, reading the database again, loading each font's face
// and its first glyphs (a thread's font engines are its own, so a worker cannot do it for the event
// loop). Left to their first user, they land on the frame of the first window or page that shows
// one. As the application starts, they are done in the event loop's first turns instead, one step
// per turn (each under a frame's budget), before any page needs them; a user that comes first does
// the work itself, as without this.
void warmUpStep(int step) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;  // no drawing here
    QImage canvas(480, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    switch (step) {
    case 0: (void)Icons::available(); break;  // adds the icon font
    case 1: {
        // The icon font's face and a glyph of it.
        QPainter painter(&canvas);
        QFont font(Icons::fontFamily());
        font.setPixelSize(24);
        painter.setFont(font);
        painter.drawText(canvas.rect(), Qt::AlignCenter, QStringLiteral("home"));
        break;
    }
    case 2: {
        // The application font's face, its digits and latin letters.
        QPainter painter(&canvas);
        painter.setFont(QGuiApplication::font());
        painter.drawText(canvas.rect(), Qt::AlignLeft, QStringLiteral("0123456789 ms abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        break;
    }
    default: return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [step] { warmUpStep(step + 1); }, Qt::QueuedConnection);
}

// Run as each application is made (not yet fully made: the first step is queued).
void startWarmUp() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { warmUpStep(0); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startWarmUp)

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

namespace {

// Keeps a widget's icon drawn for its current palette and direction (a child of the widget).
class LiveIconKeeper : public QObject {
public:
    LiveIconKeeper(QWidget* target, LiveIcon icon) : QObject(target), _target(target), _icon(std::move(icon)) {
        setObjectName(QStringLiteral("liveIcon"));
        target->installEventFilter(this);
    }

    void replace(LiveIcon icon) {
        const bool same = icon.size == _icon.size && icon.disabledOpacity == _icon.disabledOpacity;
        _icon = std::move(icon);
        if (!same) _drawn = false;
        draw();
    }

    void draw() {
        const QString name = _target->isRightToLeft() && !_icon.rightToLeftName.isEmpty() ? _icon.rightToLeftName : _icon.name;
        const QPalette& palette = _target->palette();
        const QColor colour = _icon.colour ? _icon.colour(palette) : palette.color(_icon.role);
        // Unchanged: nothing is drawn again (nor repainted).
        if (name == _drawnName && colour == _drawnColour && _drawn) return;
        _drawn = true;
        _drawnName = name;
        _drawnColour = colour;
        QIcon drawn = name.isEmpty() ? QIcon() : Icons::icon(name, colour, _icon.size);
        if (!drawn.isNull() && _icon.disabledOpacity > 0) {
            QColor faded = colour;
            faded.setAlphaF(float(_icon.disabledOpacity));
            drawn.addPixmap(Icons::icon(name, faded, _icon.size).pixmap(_icon.size, _icon.size), QIcon::Disabled);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(_target)) button->setIcon(drawn);
        else if (auto* label = qobject_cast<QLabel*>(_target))
            label->setPixmap(drawn.isNull() ? QPixmap() : drawn.pixmap(_icon.size, _icon.size));
        _target->setProperty("iconName", name);
        _target->setProperty("iconColor", colour);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _target) {
            switch (event->type()) {
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::Polish: draw(); break;
            default: break;
            }
        }
        return false;
    }

private:
    QWidget* _target;
    LiveIcon _icon;
    QString _drawnName;
    QColor _drawnColour;
    bool _drawn = false;
};

}  // namespace

void setLiveIcon(QWidget* target, LiveIcon icon) {
    if (!target) return;
    if (auto* keeper = target->findChild<QObject*>(QStringLiteral("liveIcon"), Qt::FindDirectChildrenOnly)) {
        static_cast<LiveIconKeeper*>(keeper)->replace(std::move(icon));
        return;
    }
    (new LiveIconKeeper(target, std::move(icon)))->draw();
}

}  // namespace zarvo::ui
