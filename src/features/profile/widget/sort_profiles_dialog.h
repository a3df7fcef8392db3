#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "ui/overlay/dialog_frame.h"

#include <QPointer>
#include <QToolButton>

#include <map>

class QVariantAnimation;

namespace zarvo {

// "Sort by": one row per key (recently updated, alphabetically). The current key's row is marked
// and carries an arrow that points up for ascending and is turned half a turn for descending.
// Tapping the current row or its arrow flips the direction; another row selects its key and keeps
// the direction. It has no buttons and stays open; the list re-sorts at once.
//
// Opened through `DialogNotifier::show`.
class SortProfilesDialog final : public ui::DialogFrame {
    Q_OBJECT
public:
    SortProfilesDialog(state::Container& container, const Translations& texts, QWidget* parent = nullptr);

    QPushButton* row(ProfilesSort key) const { return _rows.at(key); }
    QToolButton* arrow() const { return _arrow; }
    // The arrow's turn in degrees (0 ascending, 180 descending; in between while it turns).
    double arrowAngle() const { return _angle; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render(const ProfilesSortState& state, bool animate);
    void setAngle(double angle);

    state::Container& _container;
    std::map<ProfilesSort, QPushButton*> _rows;
    QToolButton* _arrow = nullptr;
    QPointer<QVariantAnimation> _turn;
    double _angle = 180;
    std::optional<ProfilesSortState> _shown;
};

}  // namespace zarvo
