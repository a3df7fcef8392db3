#pragma once

// The routing settings' bottom sheets, opened through `BottomSheetsNotifier`. Their content is the
// short form (a title and a close action) until the routing pages bring their own.

#include "core/localization/translations.h"
#include "core/model/per_app_proxy_mode.h"
#include "ui/overlay/bottom_sheet.h"

namespace zarvo {

// The predefined routing rules.
class PredefinedRulesModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    explicit PredefinedRulesModal(const Translations& texts, QWidget* parent = nullptr);
};

// The automatic selection of per-app proxy entries for a mode.
class AutoAppsSelectionModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    AutoAppsSelectionModal(PerAppProxyMode mode, const Translations& texts, QWidget* parent = nullptr);
    PerAppProxyMode mode() const { return _mode; }

private:
    PerAppProxyMode _mode;
};

}  // namespace zarvo
