/*
 * Joins the circle and its label to the connection. Changes in the translations, the connection,
 * the active outbound or the icon option all lead to `render`, which works out one button state,
 * stores it and applies it to both widgets. A click then acts on that stored state, so a press
 * does what the button last showed.
 */
#include "features/home/widget/connection_button.h"

#include "core/dialog/app_sheets.h"
#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/home/notifier/connect_press.h"
#include "features/home/widget/connection_circle.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "singbox/options/config_options.h"
#include "ui/widget/animated_text.h"
#include "utils/detached_task.h"

#include <QVBoxLayout>

namespace zarvo {

ConnectionButton::ConnectionButton(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("connectionButton"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16 - ConnectionCircle::kShadowBlur);
    _circle = new ConnectionCircle(this);
    column->addWidget(_circle, 0, Qt::AlignHCenter);
    _label = new ui::AnimatedText(QString(), this);
    _label->setObjectName(QStringLiteral("connectionLabel"));
    _label->setProperty("role", QStringLiteral("titleMedium"));
    // Read out by the circle, which carries the same text.
    _label->setAccessibleName(QString());
    _label->setMinimumWidth(ConnectionCircle::kDiameter);
    column->addWidget(_label, 0, Qt::AlignHCenter);
    connect(_circle, &QAbstractButton::clicked, this, [this] { pressed(); });

    const auto rerender = [this](const auto&, const auto&) { render(); };
    // Stores the translations before rendering, because `render` takes its text from `_texts`.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) _texts = next.requireValue();
        render();
    });
    state::observe(this, container, connectionNotifierProvider, rerender, false);
    state::observe(this, container, activeProxyNotifierProvider, rerender, false);
    state::observe(this, container, singbox::ConfigOptions::buttonShowStatusIcons, rerender, false);
}

QString ConnectionButton::label() const { return _label->text(); }

void ConnectionButton::render() {
    const auto& outbound = _container.read(activeProxyNotifierProvider);
    // Without an active outbound the delay is 0, which `connectionButtonState` treats as no
    // answer, so a connected core keeps the orange look until an outbound reports a delay.
    const int delay = outbound.valueOrNull() ? outbound.valueOrNull()->urltestdelay() : 0;
    _state = connectionButtonState(_container.read(connectionNotifierProvider), delay);
    // Before the first translations the text is empty, while colour, icon and press already work.
    const QString text = _texts ? _state.text(*_texts) : QString();
    _circle->setColor(QColor::fromRgba(_state.color));
    _circle->setIcon(_state.icon, _container.read(singbox::ConfigOptions::buttonShowStatusIcons));
    // Never disabled: a disabled button would hand the keyboard focus on.
    _circle->setPressable(_state.enabled);
    _circle->setAccessibleName(text);
    _label->setText(text);
}

// The tasks are started detached, as a click handler cannot wait for them.
void ConnectionButton::pressed() {
    switch (_state.press) {
    // The circle is never disabled, so the busy states are also stopped here.
    case ConnectionPress::none: return;
    case ConnectionPress::toggle: startDetached(_container.notifier(connectionNotifierProvider)->toggleConnection()); return;
    case ConnectionPress::connect: {
        const auto sheets = _container.read(appSheetsProvider);
        // The lambda holds its own copy of `sheets` and does not touch the button, which may be
        // gone by the time the no-profile dialog closes.
        startDetached(connectPress(_container, [sheets] { startDetached(sheets->showAddProfile()); }));
        return;
    }
    }
}

}  // namespace zarvo
