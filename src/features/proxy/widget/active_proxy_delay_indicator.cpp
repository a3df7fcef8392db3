/*
 * Turns the active outbound's measured delay into a pill with a placeholder, a number or a timeout
 * text. Both observers, for the translations and for the active outbound, end in render(), which
 * reads the current state again and sets every part of the pill from it, so it can run any number
 * of times and in either order. A click runs the other way and asks the notifier for a new test,
 * whose outcome shows once the state changes.
 */
#include "features/proxy/widget/active_proxy_delay_indicator.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/shimmer_skeleton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace zarvo {

namespace {
constexpr int kTimeoutAbove = 65000;
constexpr int kIconSize = 20;

// A button as large as the row it holds.
class PillButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // A push button works out its size from its own text and icon, both unset here, and takes no
    // account of a layout inside it. The hint therefore comes from the layout once there is one.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};
}  // namespace

// The bounds belong to the number: 0 gives testing, 1 and 65000 give delay, and 65001 gives
// timeout.
ActiveProxyDelayIndicator::Shows ActiveProxyDelayIndicator::showsFor(int delay) {
    if (delay <= 0) return Shows::testing;
    return delay > kTimeoutAbove ? Shows::timeout : Shows::delay;
}

ActiveProxyDelayIndicator::ActiveProxyDelayIndicator(state::Container& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("activeProxyDelayIndicator"));
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    _pill = new PillButton(this);
    _pill->setObjectName(QStringLiteral("delayPill"));
    _pill->setProperty("role", QStringLiteral("pill"));
    _pill->setFocusPolicy(Qt::StrongFocus);
    _pill->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(_pill);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(8);
    _icon = new QLabel(_pill);
    _icon->setFixedSize(kIconSize, kIconSize);
    _placeholder = new ui::ShimmerSkeleton(48, 18, 1000, _pill);
    // It stands on the pill's plain fill (the stylesheet's pill background), so its endless sweep
    // repaints nothing behind it.
    _placeholder->setBackdrop(ui::schemeColour(&ui::ColorScheme::surfaceContainerHigh));
    _value = new QLabel(_pill);
    _value->setObjectName(QStringLiteral("delayValue"));
    _value->setTextFormat(Qt::PlainText);
    _value->setProperty("role", QStringLiteral("titleMediumStrong"));
    row->addWidget(_icon);
    row->addWidget(_placeholder);
    row->addWidget(_value);
    centre->addStretch(1);
    centre->addWidget(_pill);
    centre->addStretch(1);
    connect(_pill, &QPushButton::clicked, this, [this] { tapped(); });

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // If the new state has no value, the texts held before stay in use; with none at all,
        // render() falls back to English.
        if (next.hasValue()) _texts = next.requireValue();
        render();
    });
    state::observe(this, container, activeProxyNotifierProvider, [this](const auto&, const auto&) { render(); });
}

// isHidden() tells whether the label itself was hidden, so the answer is right even while the
// window is not on screen, when isVisible() would be false.
QString ActiveProxyDelayIndicator::shownText() const { return _value->isHidden() ? QString() : _value->text(); }

bool ActiveProxyDelayIndicator::showsPlaceholder() const { return !_placeholder->isHidden(); }

void ActiveProxyDelayIndicator::render() {
    const auto& state = _container.read(activeProxyNotifierProvider);
    setVisible(state.isData());
    // Without data there is no delay to read, and requireValue() below relies on this return.
    if (!state.isData()) return;
    const int delay = state.requireValue().urltestdelay();
    const Shows shows = showsFor(delay);
    ui::setLiveIcon(_icon, {QStringLiteral("speed"), {}, QPalette::ButtonText, kIconSize});
    _placeholder->setVisible(shows == Shows::testing);
    _value->setVisible(shows != Shows::testing);
    // The empty value matters as much as "error": it removes the error tone when a number follows
    // a timeout.
    _value->setProperty("tone", shows == Shows::timeout ? QStringLiteral("error") : QString());
    // A stylesheet rule that depends on a property is not applied again when the property changes,
    // so the label is polished anew.
    _value->style()->unpolish(_value);
    _value->style()->polish(_value);
    const Translations* t = _texts.get();
    switch (shows) {
    case Shows::testing:
        // Drops the previous number, so that the hidden label holds no outdated text.
        _value->clear();
        _pill->setAccessibleName(t ? t->pages().proxies().delay().testing() : QStringLiteral("Delay: testing..."));
        break;
    case Shows::timeout:
        _value->setText(t ? t->common().timeout() : QStringLiteral("Timeout"));
        _pill->setAccessibleName(t ? t->pages().proxies().delay().timeout() : QStringLiteral("Delay test timeout"));
        break;
    case Shows::delay:
        _value->setText(QString::number(delay) + QStringLiteral(" ms"));
        _pill->setAccessibleName(t ? t->pages().proxies().delay().result(delay) : QString::number(delay));
        break;
    }
}

void ActiveProxyDelayIndicator::tapped() {
    // An exception must not leave a slot called by Qt, so a failure thrown by the call ends in the
    // log.
    try {
        _container.notifier(activeProxyNotifierProvider)->urlTest();
    } catch (...) {
        logger().error(QStringLiteral("Error during URL test: ") + state::exceptionText(std::current_exception()));
    }
}

}  // namespace zarvo
