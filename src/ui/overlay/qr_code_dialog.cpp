/*
 * Draws a text as a QR code and shows it in a dialog. `renderQrCode` has libqrencode turn the
 * UTF-8 bytes into a square of modules and paints them scaled to the asked size; the dialog puts
 * that image in a label above the message strip. `showQrCode` pushes the dialog and waits until it
 * is gone.
 */
#include "ui/overlay/qr_code_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <qrencode.h>

namespace zarvo::ui {

QImage renderQrCode(const QString& data, int side) {
    const QByteArray utf8 = data.toUtf8();
    // Version 0 lets the library choose the symbol size, and level L leaves the most room for
    // data. The length goes in bytes, not characters.
    QRcode* code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_L);
    if (!code) return {};
    // Four modules of quiet zone on every side.
    const int modules = code->width + 8;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromRgba(fixedColours::qrLight));
    QPainter painter(&image);
    // The unit stays fractional so that the code fills the image: 21 modules plus 8 of margin in
    // 268 pixels are about 9.24 pixels each.
    const qreal unit = qreal(side) / modules;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fixedColours::qrDark));
    // The modules lie row by row, one byte each; only the lowest bit tells dark from light, so the
    // others are masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1) {
                const QRectF cell((x + 4) * unit, (y + 4) * unit, unit, unit);
                // Cells start at fractional positions; the extra half pixel makes neighbours
                // overlap instead of leaving thin light lines.
                painter.drawRect(cell.adjusted(0, 0, 0.5, 0.5));
            }
    painter.end();
    // The matrix belongs to the caller and must go back through the library's own function, after
    // the last read of `code->data`.
    QRcode_free(code);
    return image;
}

QrCodeDialog::QrCodeDialog(const QString& data, const QString& message, QWidget* parent)
    : OverlayPanel(Placement::centred, parent) {
    setObjectName(QStringLiteral("qrCodeDialog"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _code = new QLabel(this);
    _code->setObjectName(QStringLiteral("qrCode"));
    _code->setFixedSize(kWidth, kWidth);
    _code->setAutoFillBackground(true);
    _code->setPixmap(QPixmap::fromImage(renderQrCode(data, kWidth)));
    column->addWidget(_code);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("qrStrip"));
    strip->setProperty("role", QStringLiteral("qrStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 12, 12, 12);
    _message = new QLabel(strip);
    _message->setObjectName(QStringLiteral("qrMessage"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    _message->setToolTip(message);
    // The 24 are the strip's left and right margins of 12, which leaves 244 for the text; the
    // tooltip keeps the full message.
    _message->setText(_message->fontMetrics().elidedText(message, Qt::ElideRight, kWidth - 24));
    stripRow->addWidget(_message);
    column->addWidget(strip);
}

QCoro::Task<> DialogNotifier::showQrCode(QString data, QString message) {
    auto shown = showPanel(new QrCodeDialog(data, message));
    co_await shown;
}

}  // namespace zarvo::ui
