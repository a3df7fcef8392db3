/*
 * Gives overlay panels their closing handshake, their width limits and their keyboard focus.
 * Closing is only a request: the panel latches `_closing` and emits `closeRequested`, and it does
 * not delete itself here. The Tab cycle and the default initial focus both rest on the same walk
 * of the focus chain.
 */
#include "ui/overlay/overlay_panel.h"

#include <QMouseEvent>

#include <algorithm>

namespace zarvo::ui {

OverlayPanel::OverlayPanel(Placement placement, QWidget* parent) : QFrame(parent), _placement(placement) {
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void OverlayPanel::closeWith(QVariant value) {
    // A second click on a button, or a dismissal after a value, emits nothing, so the first
    // outcome stands.
    if (_closing) return;
    _closing = true;
    emit closeRequested(std::optional<QVariant>(std::move(value)));
}

void OverlayPanel::dismiss() {
    if (_closing) return;
    _closing = true;
    emit closeRequested(std::nullopt);
}

void OverlayPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

int OverlayPanel::preferredWidth(int available) const {
    const int wanted = std::max(sizeHint().width(), minimumWidth());
    // The space available wins over the minimum width: a wish of 350 in 300 gives 300, and a
    // negative space gives 0.
    return std::max(0, std::min({wanted, maximumWidth(), available}));
}

int OverlayPanel::maximumHeightIn(int available) const { return available; }

QList<QWidget*> OverlayPanel::tabStops() const {
    QList<QWidget*> chain;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the panel.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w)) continue;
        // Visibility is asked relative to the panel, so the stops can be found before the panel
        // itself is shown.
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain.append(w);
    }
    return chain;
}

QWidget* OverlayPanel::initialFocus() const { return tabStops().value(0); }

bool OverlayPanel::focusNextPrevChild(bool next) {
    // Tab moves the focus among the panel's own controls: what lies under the barrier is out of
    // reach while the panel is open.
    const QList<QWidget*> chain = tabStops();
    if (chain.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const int at = chain.indexOf(focusWidget());
    int index = 0;
    // With three stops, Shift+Tab from the first gives (0 + 2) % 3 = 2, the last; adding size - 1
    // avoids a negative index.
    if (at < 0)
        index = next ? 0 : int(chain.size()) - 1;
    else
        index = (at + (next ? 1 : int(chain.size()) - 1)) % int(chain.size());
    chain[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace zarvo::ui
