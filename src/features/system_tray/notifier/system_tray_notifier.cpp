/*
 * Connects the tray to the app's state: `build` gathers the translations, active proxy, connection
 * status and service mode into one `TrayView`, and the click handlers send the user's choices back
 * to the notifiers that own them. The handlers never edit the view themselves; what the tray shows
 * comes from `build` alone. A source that is missing or failed is replaced by a default, so a view
 * can be made in any state.
 */
#include "features/system_tray/notifier/system_tray_notifier.h"

#include "core/localization/translations_provider.h"
#include "core/theme/desktop_appearance.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/window/notifier/window_notifier.h"
#include "singbox/options/config_options.h"

#include <QGuiApplication>
#include <QPalette>

namespace zarvo {

namespace {

// Whatever is none of the three tested statuses counts as disconnected.
TrayStatus trayStatusOf(const ConnectionStatus& status) {
    if (status.is<ConnectionStatus::Connecting>()) return TrayStatus::connecting;
    if (status.is<ConnectionStatus::Connected>()) return TrayStatus::connected;
    if (status.is<ConnectionStatus::Disconnecting>()) return TrayStatus::disconnecting;
    return TrayStatus::disconnected;
}

}  // namespace

TrayView SystemTrayNotifier::build(state::Ref& ref) {
    const auto log = logger();
    const auto texts = ref.watch(translationsProvider);
    const auto outbound = ref.watch(activeProxyNotifierProvider);
    const auto status = ref.watch(connectionNotifierProvider);
    const ServiceMode mode = ref.watch(singbox::ConfigOptions::serviceMode);

    // Without proxy data the delay stays 0, which `trayViewOf` treats as not measured: a connected
    // app is then shown as connecting. An error is logged, while a source still loading passes
    // silently.
    int delay = 0;
    if (outbound.isData())
        delay = outbound.requireValue().urltestdelay();
    else if (const auto* error = outbound.errorOrNull())
        log.warning(QStringLiteral("error getting active proxy"), error->message);

    // Until the status has data the tray shows a disconnected app.
    TrayStatus real = TrayStatus::disconnected;
    if (status.isData())
        real = trayStatusOf(status.requireValue());
    else if (const auto* error = status.errorOrNull())
        log.warning(QStringLiteral("error getting connection status"), error->message);

    const std::shared_ptr<const Translations> tree = texts.hasValue() ? texts.requireValue() : nullptr;
    // The lookup holds a shared pointer to the translations, so they stay alive as long as it
    // does. With no translations, an unknown key or an entry that is not a plain string, the key
    // itself is returned.
    const TextLookup lookup = [tree](const QString& key) -> QString {
        if (!tree) return key;
        const auto value = (*tree)[key];
        if (value)
            if (const QString* s = std::get_if<QString>(&*value)) return *s;
        return key;
    };
    // The appearance is read rather than watched like the sources above. The provider yields a
    // function, so calling it asks for the appearance at the time of this build.
    const bool dark = ref.read(darkAppearanceProvider)();
    return trayViewOf(real, delay, dark, mode, lookup);
}

void SystemTrayNotifier::onIconActivated() {
    if (!mounted()) return;
    ref().container().notifier(windowNotifierProvider)->showOrHide();
}

// `key` is taken by value because a coroutine can outlive the caller's string. The two fixed keys
// are tested first; any other key is taken as the name of a service mode, and one that names no
// mode does nothing.
QCoro::Task<> SystemTrayNotifier::onMenuItemClicked(QString key) {
    if (!mounted()) co_return;
    auto& container = ref().container();
    if (key == u"connection") {
        auto connection = container.notifier(connectionNotifierProvider);
        auto toggling = connection->toggleConnection();
        co_await toggling;
        co_return;
    }
    if (key == u"quit") {
        auto window = container.notifier(windowNotifierProvider);
        auto quitting = window->exit();
        co_await quitting;
        co_return;
    }
    if (const auto mode = optionFromName<ServiceMode>(key.toStdString())) {
        logger().debug(QStringLiteral("switching service mode: [") + key + QLatin1Char(']'));
        container.notifier(singbox::ConfigOptions::serviceMode)->update(*mode);
    }
}

const state::NotifierProvider<SystemTrayNotifier> systemTrayNotifierProvider(QStringLiteral("systemTrayNotifierProvider"),
                                                                             state::Lifetime::keepAlive);

const state::Provider<std::function<bool()>> darkAppearanceProvider(
    QStringLiteral("darkAppearanceProvider"), state::Lifetime::keepAlive, [](state::Ref&) -> std::function<bool()> {
        return [] { return DesktopAppearance::dark(); };
    });

}  // namespace zarvo
