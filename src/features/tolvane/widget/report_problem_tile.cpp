/*
 * A settings tile that sends a problem report on a click and shows the outcome as its subtitle.
 * start swaps the send icon for the spinner and launches a detached task; the task hands its
 * outcome to finish, which swaps them back. _result holds the last outcome, and refresh falls back
 * to the hint when it is empty.
 */
#include "features/tolvane/widget/report_problem_tile.h"

#include "features/tolvane/notifier/zarvo_crash_report.h"
#include "ui/theme/icons.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTransform>

namespace zarvo {

ReportProblemTile::ReportProblemTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("reportProblemTile"));
    setLeading(QStringLiteral("outgoing_mail"));
    _sendIcon = new QLabel(this);
    _sendIcon->setObjectName(QStringLiteral("sendIcon"));
    _sendIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintSendIcon();
    layout()->addWidget(_sendIcon);
    _spinner = new ui::ProgressRing(18, this);
    _spinner->setObjectName(QStringLiteral("reportSpinner"));
    _spinner->hide();
    layout()->addWidget(_spinner);
    connect(this, &QPushButton::clicked, this, [this] { start(); });
    watchTexts();
}

void ReportProblemTile::changeEvent(QEvent* event) {
    PrefTile::changeEvent(event);
    // The icon is null until the constructor has made it, and a change event may come before that.
    if (_sendIcon && (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)) paintSendIcon();
}

// The arrow points the way the layout reads.
void ReportProblemTile::paintSendIcon() {
    QPixmap arrow = ui::Icons::icon(QStringLiteral("send"), palette().color(QPalette::WindowText), 18).pixmap(18, 18);
    // A negative horizontal scale mirrors the arrow for right-to-left layouts.
    if (layoutDirection() == Qt::RightToLeft) arrow = arrow.transformed(QTransform().scale(-1, 1));
    _sendIcon->setPixmap(arrow);
}

void ReportProblemTile::refresh() {
    setTitle(QStringLiteral("Сообщить о проблеме"));
    setSubtitle(_result.value_or(QStringLiteral("логи приложения уйдут разработчику одним нажатием")));
}

void ReportProblemTile::start() {
    if (_busy) return;
    // The busy state is complete before the task is launched, so finish undoes it correctly even
    // if the task ends at once. Further clicks are ignored until then.
    _busy = true;
    _result.reset();
    _sendIcon->hide();
    _spinner->show();
    refresh();
    QPointer<ReportProblemTile> self(this);
    // The lambda captures nothing: its parameters are kept in the coroutine's frame, whereas
    // captures would be lost with the temporary lambda at the first suspension.
    startDetached([](state::Container& container, QPointer<ReportProblemTile> tile) -> QCoro::Task<> {
        std::optional<bool> sent;
        try {
            auto sending = zarvoSendReport(container);
            sent = co_await sending;
        } catch (...) {
            // A report that could not even start is told like one that was not accepted.
            sent = false;
        }
        // The tile may have been destroyed while the report was being sent; the outcome is then
        // dropped.
        if (tile) tile->finish(sent);
    }(_container, self));
}

void ReportProblemTile::finish(std::optional<bool> sent) {
    _busy = false;
    // No value and false are both told as a failure; only true brings the thanks.
    _result = sent.value_or(false) ? QStringLiteral("отправлено, спасибо")
                                   : QStringLiteral("не удалось отправить — проверьте связь и попробуйте ещё раз");
    _spinner->hide();
    _sendIcon->show();
    refresh();
}

}  // namespace zarvo
