/*
 * Keeps one notice at the bottom centre of its window. `show` and `remove` change the current
 * notice, and `place` fits the layer around it, again whenever the window is resized or the notice
 * asks for a new layout.
 */
#include "ui/overlay/notice_layer.h"

#include <QEvent>

#include <algorithm>

namespace zarvo::ui {

NoticeLayer::NoticeLayer(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("noticeLayer"));
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();
    if (window) window->installEventFilter(this);
    // A notice whose size changes asks its parent, this layer, to lay out again.
    installEventFilter(this);
}

void NoticeLayer::show(QWidget* notice) {
    if (_current && _current != notice) {
        // Hidden at once because deleteLater waits for the event loop. Showing the same notice
        // again skips this and keeps it alive.
        _current->hide();
        _current->deleteLater();
    }
    _current = notice;
    if (!notice) {
        QWidget::hide();
        return;
    }
    notice->setParent(this);
    notice->show();
    place();
    QWidget::show();
    raise();
}

void NoticeLayer::remove(QWidget* notice) {
    if (!notice || notice != _current) return;
    _current = nullptr;
    notice->hide();
    notice->deleteLater();
    QWidget::hide();
}

void NoticeLayer::place() {
    QWidget* window = parentWidget();
    if (!_current || !window) return;
    const QRect area = window->rect().marginsRemoved(kMargins);
    const int maxWidth = std::max(0, area.width());
    const QSize hint = _current->sizeHint();
    const int w = std::min(hint.width(), maxWidth);
    const int h = _current->hasHeightForWidth() ? _current->heightForWidth(w) : hint.height();
    // QRect's bottom is the last row inside, hence the 1. In an 800 by 600 window the area is 768
    // by 520 at x 16, so a 300 by 48 notice lands at x 250, y 472.
    setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
    _current->setGeometry(0, 0, w, h);
}

bool NoticeLayer::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched == this && event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

}  // namespace zarvo::ui
