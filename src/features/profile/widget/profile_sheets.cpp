#include "features/profile/widget/profile_sheets.h"

#include <QTimer>
#include <QVBoxLayout>

namespace zarvo {

ProfilesModal::ProfilesModal(state::Container& container, ProfilesPage::Navigation navigation, QWidget* parent)
    : ui::BottomSheet(true, parent) {
    setObjectName(QStringLiteral("profilesModal"));
    content()->setContentsMargins(0, 0, 0, 0);
    content()->setSpacing(0);
    _handle = makeDragHandle(24);
    content()->addWidget(_handle);
    // Leaving the list (a profile chosen, the last one deleted) closes the sheet.
    QPointer<ProfilesModal> self(this);
    auto leave = navigation.goHome;
    navigation.goHome = [self, leave] {
        if (self) QTimer::singleShot(0, self, [self] { self->dismiss(); });
    };
    // The details page opens once the sheet has gone.
    auto details = navigation.openDetails;
    navigation.openDetails = [self, details](const QString& id) {
        if (self) self->dismiss();
        if (details) details(id);
    };
    _list = new ProfilesPage(container, std::move(navigation), this, ProfilesPage::Form::sheet);
    content()->addWidget(_list);
}

int ProfilesModal::maximumHeightIn(int available) const { return int(available * kMaxShare); }

QSize ProfilesModal::sizeHint() const {
    const int available = parentWidget() ? parentWidget()->height() : 800;
    return {kMaxWidth, int(available * _drag.share())};
}

bool ProfilesModal::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _handle || !ui::SheetDrag::isDragEvent(event)) return ui::BottomSheet::eventFilter(watched, event);
    // Dragged up, the sheet grows up to its largest share; dragged down, back to where it opened.
    if (_drag.follow(event, parentWidget() ? parentWidget()->height() : 0)) updateGeometry();
    return true;
}

}  // namespace zarvo
