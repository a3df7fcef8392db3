#include "features/tolvane/widget/tolvane_no_server_notice.h"

#include "features/tolvane/notifier/tolvane_profile.h"
#include "features/tolvane/widget/tolvane_widgets.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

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

TolvaneNoServerNotice::TolvaneNoServerNotice(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tolvaneNoServerNotice"));
    auto* column = tolvaneCardColumn(this);
    QWidget* card = column->parentWidget();
    column->addWidget(tolvaneIcon(card, QStringLiteral("wifi_off"), &ui::ColorScheme::error), 0, Qt::AlignHCenter);
    column->addWidget(tolvaneText(card, QStringLiteral("noServerText"),
                                  QStringLiteral("Не удалось получить настройки с сервера.\nПроверьте, что есть интернет, и нажмите «Повторить».")));
    _retry = new ProfileStepButton(container, QStringLiteral("Повторить"), card);
    _retry->setObjectName(QStringLiteral("retryButton"));
    column->addWidget(_retry, 0, Qt::AlignHCenter);
}

}  // namespace zarvo
