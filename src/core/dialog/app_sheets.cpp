#include "core/dialog/app_sheets.h"

namespace zarvo {

const state::Provider<std::shared_ptr<AppSheets>> appSheetsProvider(
    QStringLiteral("appSheetsProvider"), state::Lifetime::autoDispose,
    [](state::Ref&) -> std::shared_ptr<AppSheets> { return std::make_shared<NoAppSheets>(); });

}  // namespace zarvo
