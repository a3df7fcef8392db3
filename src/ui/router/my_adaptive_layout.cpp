/*
 * Shows a navigation strip next to a stack of branch pages and moves the keyboard focus within and
 * between them. setBranches fills the stack and rebuilds the buttons, whose ids are the branch
 * indexes. A click only emits branchRequested; the owner answers with setCurrentBranch, which
 * switches the page. While the layout is visible it filters the application's key presses:
 * eventFilter picks out the arrows that matter and handleArrow looks for the nearest control or
 * crosses to the other side.
 */
#include "ui/router/my_adaptive_layout.h"

#include "ui/router/page_stack.h"
#include "ui/theme/icons.h"
#include "ui/texts.h"
#include "ui/theme/theme.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace zarvo::ui {

namespace {

QString iconOf(const QString& branch) {
    if (branch == u"home") return QStringLiteral("home");
    if (branch == u"profiles") return QStringLiteral("view_list");
    if (branch == u"settings") return QStringLiteral("settings");
    if (branch == u"logs") return QStringLiteral("article");
    if (branch == u"about") return QStringLiteral("info");
    // A branch without an icon of its own still gets a neutral one.
    return QStringLiteral("circle");
}

// Controls on hidden pages are left out because isVisible() also depends on the parents. A control
// that takes focus only by click lacks the TabFocus bit; StrongFocus includes it.
bool focusable(QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == w->window();
}

// Controls that use the arrow keys themselves.
bool ownsArrows(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           qobject_cast<QAbstractSlider*>(w);
}

// Picks the topmost control and, at equal height, the leftmost. A control at x 40, y 10 wins over
// one at x 5, y 12. Positions are taken in the window, so that controls with different parents can
// be compared.
QWidget* firstFocusable(QWidget* scope) {
    if (!scope) return nullptr;
    QWidget* best = nullptr;
    QPoint bestPos;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (!focusable(w)) continue;
        const QPoint p = w->mapTo(scope->window(), QPoint(0, 0));
        if (!best || p.y() < bestPos.y() || (p.y() == bestPos.y() && p.x() < bestPos.x())) {
            best = w;
            bestPos = p;
        }
    }
    return best;
}

}  // namespace

// Gives each control on the arrow's side a score, the gap along the arrow plus twice the sideways
// offset, and returns the lowest. For Right, a control 100 pixels away in the same row scores 100
// and beats one 20 away but 50 lower, which scores 20 + 2 * 50 = 120. The result is null when
// nothing lies that way.
QWidget* nearestInDirection(QWidget* scope, QWidget* from, int key) {
    if (!scope || !from) return nullptr;
    QWidget* window = scope->window();
    const QRect origin(from->mapTo(window, QPoint(0, 0)), from->size());
    QWidget* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (w == from || !focusable(w)) continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        double along = 0, across = 0;
        switch (key) {
        case Qt::Key_Right:
            // Both the centre and the near edge must lie on the right side. From a control
            // spanning 100 to 199, a wide one spanning 50 to 449 has its centre further right but
            // starts before it, so it is skipped.
            if (r.center().x() <= origin.center().x() || r.left() < origin.left()) continue;
            // QRect::right() is the last pixel inside, so two touching controls have a distance of
            // 1. Overlapping ones give a negative number.
            along = r.left() - origin.right();
            across = std::abs(r.center().y() - origin.center().y());
            break;
        case Qt::Key_Left:
            if (r.center().x() >= origin.center().x() || r.right() > origin.right()) continue;
            along = origin.left() - r.right();
            across = std::abs(r.center().y() - origin.center().y());
            break;
        case Qt::Key_Down:
            if (r.center().y() <= origin.center().y() || r.top() < origin.top()) continue;
            along = r.top() - origin.bottom();
            across = std::abs(r.center().x() - origin.center().x());
            break;
        case Qt::Key_Up:
            if (r.center().y() >= origin.center().y() || r.bottom() > origin.bottom()) continue;
            along = origin.top() - r.bottom();
            across = std::abs(r.center().x() - origin.center().x());
            break;
        default: return nullptr;
        }
        // Negative gaps count as 0, so an overlap earns no advantage over a control that just
        // touches.
        const double score = std::max(0.0, along) + 2.0 * across;
        // On equal scores the control found first stays.
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

MyAdaptiveLayout::MyAdaptiveLayout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adaptiveLayout"));
    _navigation = new QWidget(this);
    _navigation->setObjectName(QStringLiteral("navigation"));
    _navigation->setProperty("role", QStringLiteral("navigation"));
    _navigation->setAttribute(Qt::WA_StyledBackground);
    _buttons = new QButtonGroup(this);
    _buttons->setExclusive(true);
    // idClicked comes from clicks, not from setChecked(), so setCurrentBranch does not trigger
    // another request.
    connect(_buttons, &QButtonGroup::idClicked, this, [this](int id) { emit branchRequested(id); });
    _branches = new QStackedWidget(this);
    _branches->setObjectName(QStringLiteral("branches"));
    _frame = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _frame->setContentsMargins(0, 0, 0, 0);
    _frame->setSpacing(0);
    _frame->addWidget(_navigation);
    _frame->addWidget(_branches, 1);
}

MyAdaptiveLayout::~MyAdaptiveLayout() {
    // Covers a layout destroyed while its filter is still installed.
    if (_filtering) qApp->removeEventFilter(this);
}

// Expects at least as many names as stacks, in the same order. The old pages are only taken out of
// the stack, not deleted.
void MyAdaptiveLayout::setBranches(const QStringList& names, const std::vector<PageStack*>& stacks, int current,
                                   bool isMobile, bool hasAnyProfile) {
    while (_branches->count() > 0) _branches->removeWidget(_branches->widget(0));
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        stacks[i]->setObjectName(QStringLiteral("branchScope.") + names[qsizetype(i)]);
        _branches->addWidget(stacks[i]);
    }
    _names = names;
    _isMobile = isMobile;
    _hasAnyProfile = hasAnyProfile;
    // The navigation is the first item of the frame, so BottomToTop puts it at the lower edge.
    _frame->setDirection(isMobile ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    // Must come before setCurrentBranch, which checks the button of the new set.
    rebuildNavigation();
    setCurrentBranch(current);
}

void MyAdaptiveLayout::setCurrentBranch(int index) {
    // An index out of range leaves page and button as they are.
    if (index < 0 || index >= _branches->count()) return;
    _current = index;
    _branches->setCurrentIndex(index);
    if (auto* b = _buttons->button(index)) b->setChecked(true);
}

QWidget* MyAdaptiveLayout::branchScope(int index) const { return _branches->widget(index); }

void MyAdaptiveLayout::rebuildNavigation() {
    for (auto* b : _buttons->buttons()) {
        // The new buttons use the same ids from 0 on, so the old ones must leave the group first,
        // or a lookup by id could find one of them. Deleting them later lets a button finish the
        // click that may have led here.
        _buttons->removeButton(b);
        b->deleteLater();
    }
    // A widget accepts a new layout only once its old one is gone. The first time the pointer is
    // null, which delete allows.
    delete _navigationLayout;
    _navigationLayout = new QBoxLayout(_isMobile ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, _navigation);
    _navigationLayout->setContentsMargins(_isMobile ? 8 : 12, 12, _isMobile ? 8 : 12, 12);
    _navigationLayout->setSpacing(_isMobile ? 8 : 12);
    if (_isMobile) {
        // This lifts a fixed width left from the rail; since it sets the minimum as well, the next
        // line takes that back.
        _navigation->setFixedWidth(QWIDGETSIZE_MAX);
        _navigation->setMinimumWidth(0);
        _navigation->setFixedHeight(sizes::barHeight);
    } else {
        // Undoes the fixed height of the bar after a change from mobile.
        _navigation->setMinimumHeight(0);
        _navigation->setMaximumHeight(QWIDGETSIZE_MAX);
        _navigation->setFixedWidth(sizes::railWidth);
    }
    for (qsizetype i = 0; i < _names.size(); ++i) {
        auto* b = new QToolButton(_navigation);
        b->setObjectName(QStringLiteral("destination.") + _names[i]);
        b->setProperty("role", QStringLiteral("destination"));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setSizePolicy(_isMobile ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumHeight(56);
        if (!_isMobile) b->setFixedWidth(sizes::railWidth - 16);
        _buttons->addButton(b, int(i));
        _navigationLayout->addWidget(b);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
    }
    if (!_isMobile) _navigationLayout->addStretch(1);
    // The new buttons have neither icons nor labels yet, so the last scheme and texts are applied
    // again. Before the first retranslate there are no texts to apply.
    setScheme(_scheme);
    if (_lastTexts) retranslate(*_lastTexts);
}

void MyAdaptiveLayout::retranslate(const Translations& texts) {
    // Only the address is kept, for later rebuilds, so the texts must stay alive until others are
    // passed.
    _lastTexts = &texts;
    for (auto* b : _buttons->buttons()) {
        const QString name = _names.value(_buttons->id(b));
        // The branch "home" looks up "pages.home.title", with the bare name as fallback.
        const QString label = textAt(texts, QString(QStringLiteral("pages.") + name + QStringLiteral(".title")), name);
        b->setText(label);
        b->setAccessibleName(label);
        b->setToolTip(label);
    }
    if (!_isMobile) fitRailToLabels();
}

// The rail keeps its width unless a label is wider than its buttons ("حول التطبيق" in Arabic): then
// rail and buttons widen together so every label reads whole.
void MyAdaptiveLayout::fitRailToLabels() {
    constexpr int kButtonInset = 16;
    int button = sizes::railWidth - kButtonInset;
    for (auto* b : _buttons->buttons()) {
        // The size hint depends on the styled font and padding, which are settled only after
        // polishing.
        b->ensurePolished();
        button = std::max(button, b->sizeHint().width());
    }
    for (auto* b : _buttons->buttons()) b->setFixedWidth(button);
    // When all labels fit, this is railWidth - 16 + 16, the normal width, so a rail widened for
    // one language shrinks again for the next.
    _navigation->setFixedWidth(button + kButtonInset);
}

void MyAdaptiveLayout::setScheme(const ColorScheme& scheme) {
    _scheme = scheme;
    for (auto* b : _buttons->buttons()) {
        QIcon icon = Icons::icon(iconOf(_names.value(_buttons->id(b))), scheme.onSurfaceVariant);
        b->setIcon(icon);
    }
}

void MyAdaptiveLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag keeps installing and removing in pairs. Filtering the whole application lets the
    // layout see an arrow before the focused control does.
    if (!_filtering) {
        qApp->installEventFilter(this);
        _filtering = true;
    }
}

void MyAdaptiveLayout::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_filtering) {
        qApp->removeEventFilter(this);
        _filtering = false;
    }
}

bool MyAdaptiveLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Only the arrows that point across the frame are handled: the bar lies below the pages, the
    // rail beside them.
    const bool watchedKey = _isMobile ? (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                                      : (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right);
    // Arrow keys may carry the keypad modifier, so it is ignored; with Shift, Ctrl or Alt the key
    // passes on untouched.
    if (!watchedKey || key->modifiers() & ~Qt::KeypadModifier) return false;
    QWidget* focus = QApplication::focusWidget();
    // Only the key's first delivery (to the focused control) and only inside this frame.
    if (watched != focus || !focus || !isAncestorOf(focus)) return false;
    // Otherwise the text cursor, the value or the selection could no longer be moved with these
    // keys.
    if (ownsArrows(focus)) return false;
    return handleArrow(key->key());
}

bool MyAdaptiveLayout::handleArrow(int key) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* scope = nullptr;
    for (int i = 0; i < _branches->count(); ++i)
        if (_branches->widget(i)->isAncestorOf(focus)) scope = _branches->widget(i);
    const bool inNavigation = _navigation->isAncestorOf(focus);
    // The focus can also sit on a page itself, which is not its own ancestor; the key then goes
    // its normal way.
    if (!scope && !inNavigation) return false;
    // The traversal: the nearest control in the arrow's direction, within the same scope.
    if (QWidget* next = nearestInDirection(scope ? scope : _navigation, focus, key)) {
        next->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The focus did not move: between the branch and the layout's own scope.
    if (scope) {
        // Going back lands on the checked button, the one of the open page, rather than on the
        // nearest.
        QWidget* target = _buttons->checkedButton() ? _buttons->checkedButton() : firstFocusable(_navigation);
        if (target) target->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* target = firstFocusable(_branches->currentWidget())) {
        target->setFocus(Qt::OtherFocusReason);
    }
    // The key is used up even when no target was found, so the focused control does not receive
    // it.
    return true;
}

}  // namespace zarvo::ui
