/*
 * Supplies default sheets that show nothing, and a coroutine that opens a sheet while holding its
 * provider entry.
 */
#include "core/dialog/app_sheets.h"

namespace zarvo {

const state::Provider<std::shared_ptr<AppSheets>> appSheetsProvider(
    QStringLiteral("appSheetsProvider"), state::Lifetime::autoDispose,
    [](state::Ref&) -> std::shared_ptr<AppSheets> { return std::make_shared<NoAppSheets>(); });

QCoro::Task<> showAppSheet(state::Container* container, std::function<QCoro::Task<>(AppSheets&)> open) {
    // `held` and `sheets` live in the coroutine frame, so both last until the awaited sheet
    // closes.
    const state::Subscription held = container->listen(appSheetsProvider, [](const auto&, const auto&) {});
    const std::shared_ptr<AppSheets> sheets = container->read(appSheetsProvider);
    auto shown = open(*sheets);
    co_await shown;
}

}  // namespace zarvo
