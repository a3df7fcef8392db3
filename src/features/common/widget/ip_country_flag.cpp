/*
 * Draws a country's flag as a rounded square, with an optional company badge in the bottom corner.
 * flagPixmap() checks the code, renders the flag from the emoji font or the built-in SVG, clips
 * its corners and keeps the result in a cache shared by all the widgets. The widget stores just
 * the code and the badge; setCountry() updates both, then places the badge and repaints. The badge
 * has to be placed again whenever its size, the widget's size or the layout direction changes.
 */
#include "features/common/widget/ip_country_flag.h"

#include "features/common/widget/organisation_flag.h"
#include "ui/theme/icons.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace zarvo {

namespace {

// These turn the widget's size into its parts: a size of 40 gives a flag of 40 - 8 = 32 and a
// badge of 40 / 2.5 = 16.
constexpr int kFlagInset = 8;
constexpr qreal kCornerRadius = 8;
constexpr qreal kBadgeRatio = 2.5;

// Green, white and red, with a golden sun in the middle.
constexpr const char* kShirFlagSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60">
<rect width="60" height="20" fill="#239f40"/><rect y="20" width="60" height="20" fill="#ffffff"/>
<rect y="40" width="60" height="20" fill="#da0000"/>
<g fill="#e0a400" transform="translate(30 30)">
<circle r="6"/>
<g id="r"><rect x="-0.8" y="-10" width="1.6" height="3"/><rect x="-0.8" y="7" width="1.6" height="3"/></g>
<use href="#r" transform="rotate(45)"/><use href="#r" transform="rotate(90)"/><use href="#r" transform="rotate(135)"/>
</g></svg>)svg";

// isLetter() alone also accepts letters of other scripts; the limit of 128 keeps the offset from
// 'a' in emojiFlag() within 0 to 25.
bool isTwoLetters(const QString& code) {
    return code.size() == 2 && code[0].isLetter() && code[1].isLetter() && code[0].unicode() < 128 && code[1].unicode() < 128;
}

// The emoji flag drawn large, cropped to the square around its middle.
QImage emojiFlag(const QString& code, int pixels) {
    const QString lower = code.toLower();
    QString text;
    for (QChar c : lower) {
        // For "de", 'd' is 3 and 'e' is 4 past 'a', giving U+1F1E9 and U+1F1EA, a pair the font
        // joins into one flag. These lie above U+FFFF, so each takes two QChars, hence fromUcs4().
        const char32_t indicator = 0x1F1E6 + (c.unicode() - u'a');  // the regional indicator of the letter
        text += QString::fromUcs4(&indicator, 1);
    }
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(pixels * 2);
    QImage canvas(pixels * 4, pixels * 3, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // pixels are read.
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.drawText(canvas.rect(), Qt::AlignCenter, text);
    }
    // The drawn part, found by its opaque pixels.
    int left = canvas.width(), right = -1, top = canvas.height(), bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            // Faint pixels, such as soft edges, do not count towards the flag's bounds.
            if (qAlpha(line[x]) < 200) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right is still -1 when no pixel was opaque enough, so there is nothing to crop.
    if (right < left) return {};
    const QRect drawn(QPoint(left, top), QPoint(right, bottom));
    // A flag drawn 120 by 80 gives 80 * 3 / 4 = 60, a 60-pixel square around its centre.
    const int side = std::min(drawn.width(), drawn.height()) * 3 / 4;  // inside the wave of its edges
    const QRect square(drawn.center().x() - side / 2, drawn.center().y() - side / 2, side, side);
    return canvas.copy(square).scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage drawnFlag(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer{QByteArray(kShirFlagSvg)};
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

}  // namespace

QString flagImageName(const QString& countryCode) {
    const QString lower = countryCode.toLower();
    return lower == QLatin1String("ir") ? QStringLiteral("ir-shir") : lower;
}

QPixmap flagPixmap(const QString& countryCode, int side, qreal devicePixelRatio) {
    if (!isTwoLetters(countryCode) || side <= 0) return {};
    const QString name = flagImageName(countryCode);
    // Rendering is done in physical pixels: side 32 at ratio 1.5 gives 48.
    const int pixels = std::max(1, qRound(side * devicePixelRatio));
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('@') + QString::number(pixels);
    if (auto found = cache.find(key); found != cache.end()) return *found;

    const QImage flag = name == QLatin1String("ir-shir") ? drawnFlag(pixels) : emojiFlag(name, pixels);
    QImage rounded(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    // If no flag could be drawn the picture stays transparent, and it is cached too, so the scan
    // is not repeated.
    if (!flag.isNull()) {
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        const qreal radius = kCornerRadius * devicePixelRatio;
        clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius, radius);
        painter.setClipPath(clip);
        painter.drawImage(QRect(0, 0, pixels, pixels), flag);
    }
    QPixmap pixmap = QPixmap::fromImage(rounded);
    // Makes the 48 pixels of the example above occupy 32 logical units again when drawn.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

IPCountryFlag::IPCountryFlag(const QString& countryCode, int size, int margin, std::optional<QString> organisation, QWidget* parent)
    : QWidget(parent), _code(countryCode), _size(size), _margin(margin) {
    setObjectName(QStringLiteral("ipCountryFlag"));
    setFixedSize(size + 2 * margin, size + 2 * margin);
    setAccessibleName(QStringLiteral("Country"));
    setCountry(countryCode, std::move(organisation));
}

// Creates, updates or deletes the badge to match the organisation. Placement comes last because
// the badge shrinks to zero when its text matches no company.
void IPCountryFlag::setCountry(const QString& countryCode, std::optional<QString> organisation) {
    _code = countryCode;
    if (organisation && !_badge) {
        _badge = new OrganisationFlag(*organisation, int(_size / kBadgeRatio), this);
    } else if (organisation) {
        _badge->setOrganisation(*organisation);
    } else if (_badge) {
        delete _badge;
        _badge = nullptr;
    }
    placeBadge();
    update();
}

// The prefix reaches only a badge that exists now; one created later starts with its own default,
// so call this after setCountry().
void IPCountryFlag::setAccessibleTexts(const QString& country, const QString& organisationPrefix) {
    setAccessibleName(country);
    if (_badge) _badge->setAccessiblePrefix(organisationPrefix);
}

// Hides the badge while the placeholder is shown. With size 40, margin 4 and badge 16, it sits at
// y = 28 and x = 28, or x = 4 in a right-to-left layout.
void IPCountryFlag::placeBadge() {
    if (!_badge || _code.isEmpty()) {
        if (_badge) _badge->hide();
        return;
    }
    _badge->show();
    const int side = _badge->width();
    const int y = _margin + _size - side;
    const int x = layoutDirection() == Qt::RightToLeft ? _margin : _margin + _size - side;
    _badge->move(x, y);
    _badge->raise();
}

void IPCountryFlag::resizeEvent(QResizeEvent*) { placeBadge(); }

void IPCountryFlag::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) placeBadge();
    QWidget::changeEvent(event);
}

void IPCountryFlag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box(_margin, _margin, _size, _size);
    if (_code.isEmpty()) {
        ui::Icons::icon(QStringLiteral("language"), palette().color(QPalette::WindowText), _size).paint(&painter, box);
        return;
    }
    const int side = std::max(1, _size - kFlagInset);
    const QPixmap flag = flagPixmap(_code, side, devicePixelRatioF());
    // QRect::center() rounds down for even sizes, which the + 1 makes up for: size 40 without
    // margin has centre 19, so side 32 starts at 19 - 16 + 1 = 4 and leaves 4 on each side.
    const QRect inner(box.center().x() - side / 2 + 1, box.center().y() - side / 2 + 1, side, side);
    if (!flag.isNull()) painter.drawPixmap(inner, flag);
}

}  // namespace zarvo
