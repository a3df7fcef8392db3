#include "ui/overlay/overlay_layer.h"

#include "ui/overlay/overlay_panel.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zarvo::ui {

namespace {
// The space a dialog keeps from the window's edges.
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
// The dimming of what lies under the open panels.
const QColor kBarrier(0, 0, 0, 0x52);
}  // namespace

struct OverlayLayer::Entry {
    QPointer<OverlayPanel> panel;
    state::OneShot<std::optional<QVariant>> closed;
    QPointer<QWidget> focusBefore;
    // The focus came from the keyboard when the panel opened: the panel's first focus and the
    // focus given back on closing show the keyboard's ring.
    bool keyboard = false;
};

namespace {
template <class E>
Qt::FocusReason focusReason(const E& entry) {
    return entry.keyboard ? Qt::TabFocusReason : Qt::PopupFocusReason;
}
}  // namespace

OverlayLayer::OverlayLayer(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("overlayLayer"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    // A panel whose size hint changes asks its parent, this layer, to lay out again.
    installEventFilter(this);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
}

OverlayLayer::~OverlayLayer() {
    // The callers of panels still open learn that they closed with no value.
    for (auto& entry : std::exchange(_entries, {})) entry.closed.set(std::nullopt);
}

state::OneShot<std::optional<QVariant>> OverlayLayer::push(OverlayPanel* panel) {
    Entry entry;
    if (!panel) {
        entry.closed.set(std::nullopt);
        return entry.closed;
    }
    entry.panel = panel;
    entry.focusBefore = QApplication::focusWidget();
    entry.keyboard = entry.focusBefore && entry.focusBefore->property("keyboardFocus").toBool();
    panel->setParent(this);
    connect(panel, &OverlayPanel::closeRequested, this,
            [this, panel](std::optional<QVariant> value) { finish(panel, std::move(value)); });
    // A panel deleted by someone else closes with no value.
    connect(panel, &QObject::destroyed, this, [this, closed = entry.closed] {
        std::erase_if(_entries, [](const Entry& e) { return e.panel.isNull(); });
        if (_entries.empty()) hide();
        update();
        closed.set(std::nullopt);
    });
    _entries.push_back(entry);
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    relayout();
    panel->show();
    panel->raise();
    // The panel's proxy or its first control takes the focus (a dialog's default button), else the
    // panel itself; with the reason the focus had, so a ring shows only for the keyboard.
    const Qt::FocusReason reason = focusReason(entry);
    QWidget* first = panel->focusProxy() ? nullptr : panel->initialFocus();
    (first ? first : panel)->setFocus(reason);
    update();
    emit panelsChanged();
    return entry.closed;
}

std::vector<OverlayPanel*> OverlayLayer::panels() const {
    std::vector<OverlayPanel*> out;
    for (const auto& entry : _entries)
        if (entry.panel) out.push_back(entry.panel);
    return out;
}

OverlayPanel* OverlayLayer::top() const {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        if (it->panel) return it->panel;
    return nullptr;
}

void OverlayLayer::dismissTop() {
    if (OverlayPanel* panel = top()) panel->dismiss();
}

void OverlayLayer::finish(OverlayPanel* panel, std::optional<QVariant> value) {
    const auto it = std::find_if(_entries.begin(), _entries.end(), [panel](const Entry& e) { return e.panel == panel; });
    if (it == _entries.end()) return;
    const Entry entry = *it;
    _entries.erase(it);
    // The focus goes back before the panel hides: a hidden focused panel would hand it on to the
    // next control in the window's chain first (marked as reached by Tab).
    if (OverlayPanel* next = top())
        next->setFocus(Qt::PopupFocusReason);
    else if (entry.focusBefore)
        entry.focusBefore->setFocus(focusReason(entry));
    panel->hide();
    panel->deleteLater();
    if (_entries.empty()) hideEmpty();
    update();
    emit panelsChanged();
    entry.closed.set(std::move(value));
}

void OverlayLayer::hideEmpty() {
    hide();
    // Hiding the barrier enters the widget under the pointer without making it the one that a later
    // move of the pointer leaves, so its hover look would stay wherever the pointer goes: leave it
    // now; the next move enters whatever is under the pointer then.
    QWidget* root = parentWidget();
    if (!root) return;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->testAttribute(Qt::WA_UnderMouse) || widget->isAncestorOf(this)) continue;
        widget->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        widget->update();
    }
}

void OverlayLayer::relayout() {
    const QRect area = rect();
    for (const auto& entry : _entries) {
        OverlayPanel* panel = entry.panel;
        if (!panel) continue;
        if (panel->placement() == OverlayPanel::Placement::centred) {
            const QRect inner = area.adjusted(kDialogInsetX, kDialogInsetY, -kDialogInsetX, -kDialogInsetY);
            const int w = panel->preferredWidth(std::max(0, inner.width()));
            const int wanted = panel->hasHeightForWidth() ? panel->heightForWidth(w) : panel->sizeHint().height();
            const int h = std::clamp(wanted, 0, std::min(panel->maximumHeightIn(inner.height()), inner.height()));
            panel->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
        } else {
            const int w = panel->preferredWidth(area.width());
            const int wanted = panel->hasHeightForWidth() ? panel->heightForWidth(w) : panel->sizeHint().height();
            const int h = std::clamp(wanted, 0, std::min(panel->maximumHeightIn(area.height()), area.height()));
            panel->setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
        }
    }
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    if (watched == this && event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::mousePressEvent(QMouseEvent* event) {
    // Only a press on the barrier itself reaches here: the panels take their own.
    event->accept();
    dismissTop();
}

void OverlayLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismissTop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayLayer::paintEvent(QPaintEvent*) {
    if (_entries.empty()) return;
    QPainter painter(this);
    painter.fillRect(rect(), kBarrier);
}

QCoro::Task<std::optional<QVariant>> showOnLayer(QPointer<OverlayLayer> layer, OverlayPanel* panel) {
    if (!layer || !panel) {
        delete panel;
        co_return std::nullopt;
    }
    auto closed = layer->push(panel);
    const std::optional<QVariant>& value = co_await closed;
    std::optional<QVariant> out = value;
    co_return out;
}

const state::Provider<std::shared_ptr<RootNavKey>> rootNavKeyProvider(
    QStringLiteral("rootNavKeyProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return std::make_shared<RootNavKey>(); });

}  // namespace zarvo::ui
