#pragma once

// The routing settings' bottom sheets, opened through `BottomSheetsNotifier`.

#include "core/localization/translations.h"
#include "ui/overlay/bottom_sheet.h"
#include "v2/config/route_rule.pb.h"

#include <functional>
#include <vector>

class QPushButton;

namespace zarvo {

// The ready-made rules, named in the current language: "Block ads" and "Bypass LAN", both
// switched on with the outbound direct and their rule sets, nothing else set.
std::vector<config::Rule> predefinedRules(const Translations& texts);

// The predefined routing rules: a tap on one adds it (through `add`) and closes the sheet. It
// opens at 60% of the window's height and can be dragged up to 85%.
class PredefinedRulesModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    static constexpr double kInitialShare = 0.6;
    static constexpr double kMaxShare = 0.85;

    PredefinedRulesModal(const Translations& texts, std::function<void(const config::Rule&)> add, QWidget* parent = nullptr);

    int maximumHeightIn(int available) const override;
    QSize sizeHint() const override;
    QList<QPushButton*> entries() const { return _entries; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPushButton*> _entries;
    ui::SheetDrag _drag{kInitialShare, kInitialShare, kMaxShare};
};

}  // namespace zarvo
