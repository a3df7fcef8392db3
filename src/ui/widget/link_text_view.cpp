/*
 * Shows rich text whose links reach `_open` in two ways: a click through anchorClicked, a key
 * release through focusedHref(). With the scroll bars off the view depends on getting its full
 * height, which heightForWidth() measures and sizeHint() asks for at the preferred width.
 */
#include "ui/widget/link_text_view.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace zarvo::ui {

namespace {
bool isActivationKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space;
}
}  // namespace

LinkTextView::LinkTextView(std::function<void(QUrl)> open, int preferredWidth, QWidget* parent)
    : QTextBrowser(parent), _open(std::move(open)), _preferredWidth(preferredWidth) {
    setFrameShape(QFrame::NoFrame);
    // The browser then follows no link itself but still emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    viewport()->setAutoFillBackground(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (_open) _open(url);
    });
}

int LinkTextView::heightForWidth(int w) const {
    // Measured on a copy: the shown document keeps the width the view gives it.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    // The frame is taken off both sides before the layout and added to the height after it. The
    // width is at least 1, since -1 would turn line wrapping off.
    copy->setTextWidth(std::max(1, w - 2 * frameWidth()));
    return int(std::ceil(copy->size().height())) + 2 * frameWidth();
}

QSize LinkTextView::sizeHint() const { return {_preferredWidth, heightForWidth(_preferredWidth)}; }

QString LinkTextView::focusedHref() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return {};
    QTextCursor probe(document());
    // charFormat() describes the character before the cursor, so the probe stands one past the
    // start: for a link selected from 5 to 9 it stands at 6.
    probe.setPosition(cursor.selectionStart() + 1);
    return probe.charFormat().anchorHref();
}

void LinkTextView::keyPressEvent(QKeyEvent* event) {
    // Kept from the base class, which opens a focused link on the press of Return; the release
    // would then open it again.
    if (isActivationKey(event->key()) && !focusedHref().isEmpty()) {
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void LinkTextView::keyReleaseEvent(QKeyEvent* event) {
    if (isActivationKey(event->key()) && !event->isAutoRepeat()) {
        const QString href = focusedHref();
        if (!href.isEmpty()) {
            event->accept();
            if (_open) _open(QUrl(href));
            return;
        }
    }
    QTextBrowser::keyReleaseEvent(event);
}

}  // namespace zarvo::ui
