#include "features/settings/widget/routing_sheets.h"

#include "ui/texts.h"

namespace zarvo {

PredefinedRulesModal::PredefinedRulesModal(const Translations& texts, QWidget* parent) : ui::BottomSheet(true, parent) {
    setObjectName(QStringLiteral("predefinedRulesModal"));
    setHeader(ui::textAt(texts, u"pages.settings.routing.predefinedRules.title", QStringLiteral("Predefined rules")),
              ui::textAt(texts, u"common.close", QStringLiteral("Close")));
}

AutoAppsSelectionModal::AutoAppsSelectionModal(PerAppProxyMode mode, const Translations& texts, QWidget* parent)
    : ui::BottomSheet(false, parent), _mode(mode) {
    setObjectName(QStringLiteral("autoAppsSelectionModal"));
    setHeader(ui::textAt(texts, u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.title",
                         QStringLiteral("Auto apps selection")),
              ui::textAt(texts, u"common.close", QStringLiteral("Close")));
}

}  // namespace zarvo
