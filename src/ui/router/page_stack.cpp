/*
 * Keeps the pages of one branch as child widgets laid over each other at full size. A push shows
 * the new page over the old one and hides the old one once the entry animation ends. A pop shows
 * the page below first, then moves or fades the leaving page away and deletes it. Without an
 * animation both finish at once.
 */
#include "ui/router/page_stack.h"

#include "ui/theme/theme.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace zarvo::ui {

PageStack::PageStack(QWidget* parent) : QWidget(parent) {}

namespace {
// The side where lines end, in pixels from the page's place.
int lineEndOffset(const QWidget* w) { return w->layoutDirection() == Qt::RightToLeft ? -w->width() : w->width(); }
}  // namespace

void PageStack::push(QWidget* page, PageTransition transition) {
    page->setParent(this);
    page->setGeometry(rect());
    QWidget* below = top();
    _pages.emplace_back(page);
    page->show();
    page->raise();
    const int ms = Animations::ms(kPageForward);
    // The guards matter because this can run after the animation, when either page may already be
    // deleted.
    auto finish = [below = QPointer<QWidget>(below), page = QPointer<QWidget>(page)] {
        if (below && page) below->hide();
    };
    if (ms == 0 || transition == PageTransition::none || !isVisible()) {
        finish();
        return;
    }
    if (transition == PageTransition::slide) {
        auto* anim = new QPropertyAnimation(page, "pos", page);
        anim->setDuration(ms);
        // In a stack 400 wide the page starts at x = 400, or at -400 in a right-to-left layout.
        anim->setStartValue(QPoint(lineEndOffset(this), 0));
        anim->setEndValue(QPoint(0, 0));
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QPropertyAnimation::finished, this, finish);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        auto* effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
        auto* anim = new QPropertyAnimation(effect, "opacity", page);
        anim->setDuration(ms);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        connect(anim, &QPropertyAnimation::finished, this, [finish, page = QPointer<QWidget>(page)] {
            // Clearing the effect deletes it and lets the page paint directly again.
            if (page) page->setGraphicsEffect(nullptr);
            finish();
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void PageStack::popTop(PageTransition transition, bool animate) {
    if (_pages.empty()) return;
    QPointer<QWidget> leaving = _pages.back();
    _pages.pop_back();
    // The page below was hidden by its push, and may have missed nothing but visibility, so it is
    // shown before the page over it leaves.
    if (QWidget* now = top()) {
        now->setGeometry(rect());
        now->show();
    }
    if (!leaving) return;
    const int ms = Animations::ms(kPageReverse);
    if (!animate || ms == 0 || transition == PageTransition::none || !isVisible()) {
        leaving->hide();
        leaving->deleteLater();
        return;
    }
    leaving->raise();
    auto* anim = transition == PageTransition::slide ? new QPropertyAnimation(leaving, "pos", leaving) : nullptr;
    if (anim) {
        anim->setStartValue(QPoint(0, 0));
        anim->setEndValue(QPoint(lineEndOffset(this), 0));
    } else {
        auto* effect = new QGraphicsOpacityEffect(leaving);
        leaving->setGraphicsEffect(effect);
        anim = new QPropertyAnimation(effect, "opacity", leaving);
        anim->setStartValue(1.0);
        anim->setEndValue(0.0);
    }
    anim->setDuration(ms);
    // The leaving page is already out of the list, so its deletion waits for the animation and no
    // longer affects top().
    connect(anim, &QPropertyAnimation::finished, leaving, &QObject::deleteLater);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void PageStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& page : _pages)
        if (page) page->setGeometry(rect());
}

}  // namespace zarvo::ui
