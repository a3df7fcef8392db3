/*
 * Shows the active outbound as a card with its flag, name, address and type, and lets the user
 * test it, open its details or go to the proxies page. render() is run by changes of the service
 * and of the outbound; it hides the card unless both are there, and otherwise refills it. The
 * address slot switches between two widgets made on demand, so the texts are applied again after
 * each refill. Actions leave through the callbacks in the options, and each is checked before it
 * is called, as it may be unset.
 */
#include "features/proxy/widget/active_proxy_footer.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/ip_country_flag.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/widget/ip_text.h"
#include "ui/theme/icons.h"
#include "ui/widget/elided_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarvo {

namespace {
constexpr int kFlagSize = 48;
constexpr int kArrowSize = 20;
const QColor kArrowColor(0x21, 0x96, 0xF3);  // blue
}  // namespace

ActiveProxyFooter::ActiveProxyFooter(state::Container& container, Options options, QWidget* parent)
    : QFrame(parent), _container(container), _options(std::move(options)) {
    setObjectName(QStringLiteral("activeProxyFooter"));
    setProperty("role", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 16, 12);
    row->setSpacing(12);

    _flagButton = new QToolButton(this);
    _flagButton->setObjectName(QStringLiteral("flagButton"));
    _flagButton->setAutoRaise(true);
    _flagButton->setFocusPolicy(Qt::StrongFocus);
    // The button is 56 pixels square: the 48-pixel flag plus the layout's 4-pixel margin on each
    // side.
    _flagButton->setFixedSize(kFlagSize + 8, kFlagSize + 8);
    auto* flagBox = new QHBoxLayout(_flagButton);
    flagBox->setContentsMargins(4, 4, 4, 4);
    _flag = new IPCountryFlag(QString(), kFlagSize, 0, QString(), _flagButton);
    // The flag covers most of the button, so it lets mouse events through; otherwise clicks on it
    // would not reach the button.
    _flag->setAttribute(Qt::WA_TransparentForMouseEvents);
    flagBox->addWidget(_flag);
    connect(_flagButton, &QToolButton::clicked, this, [this] {
        // A click both starts a delay test and opens the details, which show the outbound stored
        // by the last render().
        testDelay();
        if (_options.showProxyInfo) _options.showProxyInfo(_outbound);
    });
    row->addWidget(_flagButton);

    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    column->addStretch(1);
    _title = new ui::ElidedLabel(QString(), this);
    _title->setObjectName(QStringLiteral("activeProxyTitle"));
    _title->setProperty("role", QStringLiteral("bodyLargeStrong"));
    column->addWidget(_title);
    auto* details = new QHBoxLayout();
    details->setSpacing(8);
    // An empty holder whose single child showAddress() swaps, so the type label beside it keeps
    // its place.
    _addressSlot = new QWidget(this);
    auto* slotLayout = new QHBoxLayout(_addressSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    details->addWidget(_addressSlot, 0);
    details->addStretch(1);
    _type = new ui::ElidedLabel(QString(), this);
    _type->setObjectName(QStringLiteral("activeProxyType"));
    _type->setProperty("role", QStringLiteral("bodySmallStrong"));
    details->addWidget(_type, 0);
    column->addLayout(details);
    column->addStretch(1);
    row->addLayout(column, 1);

    _arrow = new QLabel(this);
    ui::setLiveIcon(_arrow, {QStringLiteral("arrow_forward_ios"), QStringLiteral("arrow_back_ios"), QPalette::WindowText, kArrowSize,
                             [](const QPalette&) { return kArrowColor; }});
    row->addWidget(_arrow);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) _texts = next.requireValue();
        retranslate();
    });
    state::observe(this, container, serviceRunningProvider, [this](const auto&, const auto&) { render(); });
    state::observe(this, container, activeProxyNotifierProvider, [this](const auto&, const auto&) { render(); });
}

// A running service without an outbound, or an outbound left over after the service stopped, keeps
// the card hidden.
void ActiveProxyFooter::render() {
    const bool running = _container.read(serviceRunningProvider);
    const auto& state = _container.read(activeProxyNotifierProvider);
    const tcore::OutboundInfo* outbound = state.valueOrNull();
    const bool shown = running && outbound;
    setVisible(shown);
    if (!shown) {
        delete _ipText;  // the reveal flag outlives only the address views that exist
        _ipText = nullptr;
        return;
    }
    // A copy is kept because the flag button hands it out later, after the pointer read here may
    // have gone stale.
    _outbound = *outbound;
    const auto& info = _outbound.ipinfo();
    _flag->setCountry(QString::fromStdString(info.country_code()), QString::fromStdString(info.org()));
    _title->setText(QString::fromStdString(_outbound.tagdisplay()));
    _type->setText(QString::fromStdString(_outbound.type()));
    showAddress(QString::fromStdString(info.ip()));
    // Has to come after showAddress(), which may just have created an address widget that has no
    // translated texts yet.
    retranslate();
}

// After a call exactly one of _ipText and _unknownIp exists. The other is deleted and its pointer
// set to null, which the checks here and in retranslate() rely on.
void ActiveProxyFooter::showAddress(const QString& address) {
    auto* slot = _addressSlot->layout();
    if (address.isEmpty()) {
        delete _ipText;
        _ipText = nullptr;
        // A widget already in place is kept, so repeated updates without an address do not build
        // it again.
        if (!_unknownIp) {
            _unknownIp = new UnknownIPText(QStringLiteral("Unknown IP"), [this] { testDelay(); }, _addressSlot);
            slot->addWidget(_unknownIp);
        }
        return;
    }
    // Deleting a null pointer does nothing, so no check is needed when an address was already
    // showing.
    delete _unknownIp;
    _unknownIp = nullptr;
    if (!_ipText) {
        _ipText = new IPText(_container, address, [this] { testDelay(); }, _addressSlot);
        slot->addWidget(_ipText);
    }
    // Also reached with a widget that was there before, which is how a changed address appears
    // without rebuilding it.
    _ipText->setAddress(address);
}

void ActiveProxyFooter::retranslate() {
    // Until translations arrive the widgets keep the texts they were made with, such as "Unknown
    // IP".
    if (!_texts) return;
    const auto& proxies = _texts->pages().proxies();
    _title->setAccessibleName(proxies.activeProxy());
    _flag->setAccessibleTexts(proxies.ipInfo().country(), proxies.ipInfo().organization());
    if (_ipText) _ipText->setTexts(*_texts);
    if (_unknownIp) {
        _unknownIp->setText(proxies.unknownIp());
        _unknownIp->setAccessibleName(proxies.ipInfo().address());
    }
}

void ActiveProxyFooter::testDelay() {
    // No test is started from a card that is not on screen, whether it is hidden itself or lies in
    // a hidden parent.
    if (!isVisible()) return;
    // The call comes from click handlers, and an exception must not pass through Qt's event
    // handling, so it is logged here.
    try {
        _container.notifier(activeProxyNotifierProvider)->urlTest();
    } catch (...) {
        logger().error(QStringLiteral("Error during URL test: ") + state::exceptionText(std::current_exception()));
    }
}

void ActiveProxyFooter::mouseReleaseEvent(QMouseEvent* event) {
    // The card acts on release, so a press dragged off it before letting go opens nothing. Other
    // buttons, or a missing callback, leave the event to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _options.openProxies) {
        _options.openProxies();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Gives keyboard users the same way to the proxies page as a click, since the card can take the
// focus.
void ActiveProxyFooter::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _options.openProxies) {
        _options.openProxies();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace zarvo
