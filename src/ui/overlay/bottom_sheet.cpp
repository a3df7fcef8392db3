/*
 * Lays out a modal sheet at the bottom edge of the overlay, gives it its shape and size limits,
 * and turns mouse events of a drag handle into a share of the window's height. SheetDrag only does
 * the arithmetic: its owner passes it the handle's events and reads share() when follow() returns
 * true.
 */
#include "ui/overlay/bottom_sheet.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo::ui {

namespace {
// The height an on-screen keyboard covers (zero where there is none, as on the desktop).
int keyboardInset() {
    const QInputMethod* input = QGuiApplication::inputMethod();
    return input && input->isVisible() ? int(input->keyboardRectangle().height()) : 0;
}
}  // namespace

BottomSheet::BottomSheet(bool scrollControlled, QWidget* parent)
    : OverlayPanel(Placement::bottom, parent), _scrollControlled(scrollControlled) {
    setObjectName(QStringLiteral("bottomSheet"));
    setProperty("role", QStringLiteral("sheet"));
    setMaximumWidth(kMaxWidth);
    _content = new QVBoxLayout(this);
    _content->setContentsMargins(16, 24, 16, 16 + keyboardInset());
    _content->setSpacing(12);
}

void BottomSheet::setHeader(const QString& title, const QString& closeText) {
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("sheetTitle"));
    label->setProperty("role", QStringLiteral("dialogTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* close = new QPushButton(closeText, this);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setProperty("role", QStringLiteral("textButton"));
    connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
    row->addWidget(label, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    // Index 0 puts the header above content that was added before this call.
    _content->insertLayout(0, row);
}

QWidget* BottomSheet::makeDragHandle(int height) {
    auto* handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedHeight(height);
    handle->setCursor(Qt::SizeVerCursor);
    auto* grip = new QFrame(handle);
    grip->setProperty("role", QStringLiteral("sheetGrip"));
    grip->setFixedSize(32, 4);
    auto* box = new QVBoxLayout(handle);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grip, 0, Qt::AlignCenter);
    // The handle's events reach the sheet's eventFilter() before the handle itself.
    handle->installEventFilter(this);
    return handle;
}

void BottomSheet::resizeEvent(QResizeEvent* event) {
    OverlayPanel::resizeEvent(event);
    // Rounded top corners; the bottom ones fall below the sheet and stay square.
    QPainterPath shape;
    // The shape is one radius taller than the sheet: at a height of 400 it is 432 tall, so the
    // lower curves begin at 400 and the cut to rect() removes them.
    shape.addRoundedRect(QRectF(0, 0, width(), height() + kCornerRadius), kCornerRadius, kCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()) & QRegion(rect()));
}

int BottomSheet::preferredWidth(int available) const { return std::min(kMaxWidth, available); }

int BottomSheet::maximumHeightIn(int available) const {
    // Multiplying comes first because 9 / 16 alone is 0 in integers: 800 gives 7200 / 16 = 450.
    return _scrollControlled ? available : available * 9 / 16;
}

bool SheetDrag::isDragEvent(const QEvent* event) {
    const auto type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

bool SheetDrag::follow(const QEvent* event, int available) {
    if (!isDragEvent(event)) return false;
    // Global coordinates, because the handle moves as the sheet grows and local ones would shift
    // under the pointer.
    const int y = int(static_cast<const QMouseEvent*>(event)->globalPosition().y());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        _from = y;
        _shareFrom = _share;
        return false;
    case QEvent::MouseMove:
        // A _from of -1 means no press is being followed, so a plain hover changes nothing.
        if (_from < 0) return false;
        // Counted from the press, not from the last move: a press at 600 with share 0.5, moved up
        // to 520 with 800 available, gives 0.5 + 80 / 800 = 0.6 before clamping. The floor of 1
        // prevents a division by zero.
        _share = std::clamp(_shareFrom + double(_from - y) / std::max(1, available), _min, _max);
        return true;
    default:
        _from = -1;
        return false;
    }
}

}  // namespace zarvo::ui
