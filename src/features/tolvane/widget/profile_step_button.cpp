#include "features/tolvane/widget/profile_step_button.h"

#include "features/tolvane/notifier/tolvane_profile.h"
#include "features/tolvane/widget/tolvane_widgets.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>

#include <functional>

namespace zarvo {

namespace {

// Runs the step, then clears the button's busy flag when the button is still there. A failure is
// left to the handler of detached errors (the crash recorder).
QCoro::Task<> runStep(QCoro::Task<bool> step, QPointer<ProfileStepButton> button, std::function<void()> done) {
    struct Clear {
        QPointer<ProfileStepButton> button;
        std::function<void()> done;
        ~Clear() {
            if (button) done();
        }
    } clear{button, std::move(done)};
    co_await step;
}

}  // namespace

ProfileStepButton::ProfileStepButton(state::Container& container, const QString& text, QWidget* parent)
    : QPushButton(text, parent), _container(container) {
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 0, 0);
    _ring = new ui::ProgressRing(16, this);
    _ring->hide();
    row->addWidget(_ring, 0, Qt::AlignVCenter);
    row->addStretch(1);
    showIcon();
    connect(this, &QPushButton::clicked, this, &ProfileStepButton::run);
}

void ProfileStepButton::run() {
    if (_busy) return;
    setBusy(true);
    QPointer<ProfileStepButton> self(this);
    startDetached(runStep(ensureTolvaneProfile(_container), self, [self] { self->setBusy(false); }));
}

void ProfileStepButton::setBusy(bool busy) {
    _busy = busy;
    setEnabled(!busy);
    _ring->setVisible(busy);
    showIcon();
}

void ProfileStepButton::showIcon() {
    // The ring stands in the icon's place while the step runs.
    setIcon(_busy ? tolvaneBlankIcon(iconSize()) : ui::Icons::icon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText), 18));
}

void ProfileStepButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && _ring) showIcon();
}

}  // namespace zarvo
