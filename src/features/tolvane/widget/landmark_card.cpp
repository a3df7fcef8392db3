/*
 * Shows a country's landmark as a raised card with a picture on top and the name and caption
 * below. landmarkPicture() finds the image once, in the constructor, and paintEvent() draws the
 * shadow, the card and the picture, or the flag emoji when no picture was found. The labels are
 * ordinary child widgets, and the layout's top margin keeps them clear of the painted area, so the
 * margins and the painting must agree on kShadow and kPictureHeight.
 */
#include "features/tolvane/widget/landmark_card.h"

#include "features/tolvane/country/country_texts.h"
#include "features/tolvane/widget/country_view_parts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

namespace zarvo {

namespace {

constexpr int kPictureHeight = 135;  // the 16:9 frame of a 240-wide card
constexpr qreal kCardRadius = 12;

}  // namespace

QPixmap landmarkPicture(const ZarvoCountry& country) {
    // Only the table's own codes name a file.
    static const QRegularExpression twoLetters(QStringLiteral("^[A-Z]{2}$"));
    // The code must be two capital letters: "DE" passes, "de" and "DEU" do not. A refused country
    // gets a null pixmap, which callers have to expect.
    if (!country.hasLandmark() || !twoLetters.match(country.code).hasMatch()) return {};
    const QString path = country.assetPath();
    // The embedded resource comes first; the same relative path beside the executable is tried
    // only when that gives nothing. If both fail, the result is a null pixmap.
    QPixmap picture(QStringLiteral(":/") + path);
    if (!picture.isNull()) return picture;
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(path);
    if (QFileInfo(file).isFile()) picture.load(file);
    return picture;
}

LandmarkCard::LandmarkCard(const ZarvoCountry& country, QWidget* parent)
    : QWidget(parent), _country(country), _picture(landmarkPicture(country)) {
    setObjectName(QStringLiteral("landmarkCard"));
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The shadow is painted inside the widget, so its room is added on both sides and the visible
    // card keeps its full width.
    setFixedWidth(int(kLandmarkCardWidth) + 2 * kShadow);
    auto* column = new QVBoxLayout(this);
    // The top margin skips the shadow and the picture, then leaves 10 pixels before the name.
    column->setContentsMargins(kShadow + 12, kShadow + kPictureHeight + 10, kShadow + 12, kShadow + 12);
    column->setSpacing(2);
    _name = country_views::plainLabel(this, QStringLiteral("landmarkName"), QStringLiteral("bodyLargeStrong"), country.name);
    _caption = country_views::plainLabel(this, QStringLiteral("landmarkCaption"), QStringLiteral("hint"), country.landmark);
    _caption->setWordWrap(true);
    QFont small = _caption->font();
    small.setPixelSize(12);
    _caption->setFont(small);
    column->addWidget(_name);
    column->addWidget(_caption);
    // Called after both texts are in place, so that the height fits them.
    adjustSize();
}

QString LandmarkCard::caption() const { return _caption->text(); }

void LandmarkCard::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft shadow under the raised card.
    for (int i = kShadow; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(scheme.shadow, 6));
        // The layers go from the largest to the smallest and overlap, which makes the shadow
        // denser near the card. Each is shifted down by 3: for i = 5 it reaches 5 past the sides,
        // 2 above and 8 below, cut off at the widget's edge.
        painter.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3).intersected(QRectF(rect())), kCardRadius + i, kCardRadius + i);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    painter.fillPath(shape, scheme.surfaceContainerHigh);
    // Set after the shadow, which lies outside this shape; from here on the clip gives the square
    // frame the card's rounded top corners.
    painter.setClipPath(shape);
    const QRectF frame(card.left(), card.top(), card.width(), kPictureHeight);
    if (!_picture.isNull()) {
        // Filling the frame, cut to its proportions.
        const QSizeF scaled = QSizeF(_picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // The part of the picture to show, in its own pixels. A 400x300 picture in a 240x135 frame
        // scales to 240x180, so 22.5 is cut at top and bottom; back in picture pixels that is a
        // 400x225 area starting at y = 37.5.
        const QRectF source((scaled.width() - frame.width()) / 2 * _picture.width() / scaled.width(),
                            (scaled.height() - frame.height()) / 2 * _picture.height() / scaled.height(),
                            frame.width() * _picture.width() / scaled.width(), frame.height() * _picture.height() / scaled.height());
        painter.drawPixmap(frame, _picture, source);
    } else {
        painter.fillRect(frame, scheme.surfaceContainerHighest);
        painter.setLayoutDirection(Qt::LeftToRight);
        QFont emoji(QStringLiteral("Noto Color Emoji"));
        emoji.setPixelSize(48);
        painter.setFont(emoji);
        painter.setPen(scheme.onSurface);
        painter.drawText(frame, Qt::AlignCenter, _country.flagEmoji());
    }
}

}  // namespace zarvo
