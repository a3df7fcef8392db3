/*
 * Lays out a dialog as a column of title, body and button row, and decides its width, first focus
 * and what Enter does. A scrollable body is wrapped in a scroll area that reports its content's
 * natural height, so the dialog is as tall as its text until space runs out. The button list
 * drives the rest: its order picks the default button, which both the initial focus and the Enter
 * handling use.
 */
#include "ui/overlay/dialog_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo::ui {

namespace {

constexpr int kPadding = 24;

// A scroll area as tall as its content at the width it gets, which the layer may squeeze (then
// it scrolls).
class FitScrollArea final : public QScrollArea {
public:
    explicit FitScrollArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        // The content is resized to the area's width, so wrapped text breaks at the same width
        // heightForWidth() is asked about.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tab stops here only while there is something to scroll.
        setFocusPolicy(Qt::NoFocus);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        QWidget* content = widget();
        if (!content) return 0;
        return content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
    }
    QSize sizeHint() const override {
        QWidget* content = widget();
        if (!content) return {};
        const QSize hint = content->sizeHint();
        return {hint.width(), heightForWidth(hint.width())};
    }
    // Content 300 high may be squeezed to 48 and then scrolls; content 20 high keeps its 20.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 48)}; }

    // Holds `content` and follows its size.
    void hold(QWidget* content) {
        setWidget(content);
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's layout changed (a message line appeared): this area's size hint follows
        // it, so the frame lays out again and the layer places the frame anew.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        // The base class filters the content's events too, to update its scroll bars on a resize,
        // so they must still reach it.
        return QScrollArea::eventFilter(watched, event);
    }
    bool event(QEvent* event) override {
        // The base class goes first, because it updates the scroll range that the focus policy is
        // read from.
        const bool handled = QScrollArea::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            setFocusPolicy(verticalScrollBar()->maximum() > 0 ? Qt::StrongFocus : Qt::NoFocus);
        return handled;
    }
};

}  // namespace

DialogFrame::DialogFrame(QWidget* parent) : OverlayPanel(Placement::centred, parent) {
    setObjectName(QStringLiteral("dialogFrame"));
    setProperty("role", QStringLiteral("dialog"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    _layout->setSpacing(16);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    _title->setProperty("role", QStringLiteral("dialogTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->hide();
    _layout->addWidget(_title);
    _buttonRow = new QHBoxLayout();
    _buttonRow->setSpacing(8);
    _buttonRow->addStretch(1);
    _layout->addSpacing(8);
    _layout->addLayout(_buttonRow);
}

void DialogFrame::setTitle(const QString& title) {
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
}

// Replaces any earlier body; a null one just removes it. The scroll area owns the widget it holds,
// so deleting the holder deletes the old body as well.
void DialogFrame::setBody(QWidget* body, int minWidth, int maxWidth, bool scrollable) {
    if (_body) {
        QWidget* old = _bodyHolder ? _bodyHolder : _body;
        _layout->removeWidget(old);
        old->deleteLater();
        _bodyHolder = nullptr;
    }
    _body = body;
    _bodyMin = minWidth;
    // Keeps the maximum from falling below the minimum, which std::clamp in preferredWidth()
    // requires.
    _bodyMax = std::max(minWidth, maxWidth);
    if (!body) return;
    body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("dialogBody") : body->objectName());
    QWidget* placed = body;
    if (scrollable) {
        auto* area = new FitScrollArea(this);
        area->setObjectName(QStringLiteral("dialogScroll"));
        area->hold(body);
        _bodyHolder = area;
        placed = area;
    }
    // After the title, before the buttons.
    _layout->insertWidget(1, placed, 1);
}

QPushButton* DialogFrame::addButton(const QString& text, std::function<void()> onClick) {
    auto* button = new QPushButton(text, this);
    button->setProperty("role", QStringLiteral("textButton"));
    // With auto-default off, a focused button not marked default leaves Enter to the frame's
    // keyPressEvent().
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick) onClick();
    });
    _buttonRow->addWidget(button);
    _buttons.append(button);
    return button;
}

QPushButton* DialogFrame::defaultButton() const {
    for (QPushButton* button : _buttons)
        if (button->isDefault()) return button;
    return _buttons.isEmpty() ? nullptr : _buttons.last();
}

QWidget* DialogFrame::initialFocus() const {
    QPushButton* button = defaultButton();
    if (button && button->isVisibleTo(this) && button->isEnabled()) return button;
    return OverlayPanel::initialFocus();
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, so that one is let through; Ctrl+Enter
    // and the like go to the base class.
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        OverlayPanel::keyPressEvent(event);
        return;
    }
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // A focused button inside the body is not in the list, so Enter there goes to the default
    // button.
    QPushButton* button = focused && _buttons.contains(focused) ? focused : defaultButton();
    if (button && button->isVisibleTo(this) && button->isEnabled()) {
        button->click();
        event->accept();
        return;
    }
    OverlayPanel::keyPressEvent(event);
}

// The widest of title, body and buttons is held within the body's bounds before the padding is
// added. Content 600 wide with bounds 280 to 560 gives 560 + 48 = 608, or 500 when only 500 is
// available.
int DialogFrame::preferredWidth(int available) const {
    int content = _title->isVisible() ? _title->sizeHint().width() : 0;
    if (_body) content = std::max(content, (_bodyHolder ? _bodyHolder->sizeHint() : _body->sizeHint()).width());
    int buttons = 0;
    for (QPushButton* b : _buttons) buttons += b->sizeHint().width() + _buttonRow->spacing();
    content = std::clamp(std::max(content, buttons), _bodyMin, _bodyMax);
    return std::max(0, std::min(content + 2 * kPadding, available));
}

}  // namespace zarvo::ui
