/*
 * Builds the SOCKS link that other devices of the local network use, and puts it on the clipboard
 * on request. The copying coroutine awaits the link-making one, which asks the core for its
 * address before it reads any option. An empty link means the user has already been told, so the
 * caller just stops.
 */
#include "features/settings/notifier/lan_sharing.h"

#include "core/exchange/exchange_services.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "features/settings/model/lan_sharing_link.h"
#include "singbox/options/config_options.h"
#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

using Options = singbox::ConfigOptions;

QCoro::Task<std::optional<QString>> lanSharingLinkNow(state::Container& container) {
    const auto texts = translationsOrEnglish(container);
    const auto toasts = container.read(toastServiceProvider);
    const auto core = container.read(tavrikCoreServiceProvider);
    auto asking = core->getLANIP();
    const auto reply = co_await asking;
    if (!reply) {
        toasts->showErrorToast(texts->pages().settings().inbound().lanIPError());
        co_return std::nullopt;
    }
    // Port and password are read after the core's reply, so a change made while the request was
    // pending still gets into the link.
    std::optional<QString> link = lanSharingLink(QString::fromStdString(reply->ip()), container.read(Options::mixedPort),
                                                 container.read(Options::lanSharingPassword));
    co_return link;
}

QCoro::Task<> copyLanSharingLink(state::Container& container) {
    auto making = lanSharingLinkNow(container);
    const std::optional<QString> link = co_await making;
    if (!link) co_return;
    const auto texts = translationsOrEnglish(container);
    const auto toasts = container.read(toastServiceProvider);
    const auto& clipboard = texts->common().msg().export_().clipboard();
    // The toast depends on what setText returns, so success is reported only when the clipboard
    // took the link.
    if (container.read(clipboardServiceProvider)->setText(*link))
        toasts->showSuccessToast(clipboard.success());
    else
        toasts->showErrorToast(clipboard.failure());
}

}  // namespace zarvo
