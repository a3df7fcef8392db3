/*
 * Two views of crash reporting: a banner that only follows the start-up report, and a settings
 * tile that sends one on request. The banner maps each provider state to a text, and present()
 * hides it when that text is empty. The tile goes from start() through a detached coroutine to
 * finish(), with _busy allowing one sending at a time and _result holding the outcome that
 * refresh() puts in the subtitle. Its arrow and spinner take turns in the same spot.
 */
#include "features/tolvane/widget/crash_report_views.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/notifier/zarvo_crash_report.h"
#include "ui/theme/icons.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPointer>
#include <QTransform>
#include <QVBoxLayout>

namespace zarvo {

namespace {

const QString kSending = QStringLiteral("Прошлый раз приложение закрылось с ошибкой — отправляю отчёт…");
const QString kSent = QStringLiteral("Прошлый раз приложение закрылось с ошибкой. Отчёт отправлен разработчику, спасибо.");
const QString kFailed = QStringLiteral(
    "Прошлый раз приложение закрылось с ошибкой. Отчёт отправить не удалось — попробую при следующем запуске.");

// Whether the recorder holds anything to report; a marker that cannot be read counts as nothing.
bool somethingPending() {
    // A failure to read the recorder must not leave the observer's callback, so it is answered
    // like an empty recorder.
    try {
        const auto found = ZarvoCrash::pending();
        return found.crash || !found.marker.isEmpty();
    } catch (...) {
        return false;
    }
}

}  // namespace

CrashReportBanner::CrashReportBanner(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("crashReportBanner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 8);
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("crashReportBand"));
    band->setProperty("role", QStringLiteral("card"));
    band->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(band);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(band);
    icon->setObjectName(QStringLiteral("crashReportIcon"));
    ui::setLiveIcon(icon, {QStringLiteral("bug_report"), {}, QPalette::WindowText, 20});
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    _text = new QLabel(band);
    _text->setObjectName(QStringLiteral("crashReportText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    QFont small = _text->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    _text->setFont(small);
    row->addWidget(_text, 1);
    // Done before observing, so that a state delivered by the subscription has the last word on
    // visibility.
    QWidget::hide();

    state::observe(this, container, zarvoCrashReportProvider,
                   [this](const auto&, const state::AsyncValue<std::optional<bool>>& report) {
                       // The optional separates "nothing was sent or tried" from a real outcome:
                       // empty hides the banner, true gives kSent, false gives kFailed. Loading
                       // shows kSending only when the recorder holds something, so an ordinary
                       // start shows no note.
                       report.when(
                           [this] { present(somethingPending() ? kSending : QString()); },
                           [this](const std::optional<bool>& sent) { present(!sent ? QString() : *sent ? kSent : kFailed); },
                           [this](const auto&) { present(QString()); });
                   });
}

QString CrashReportBanner::text() const { return isHidden() ? QString() : _text->text(); }

void CrashReportBanner::present(const QString& text) {
    _text->setText(text);
    // A hidden widget gets no space from its layout, so an empty text leaves no gap on the page.
    setVisible(!text.isEmpty());
}

ReportProblemTile::ReportProblemTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("reportProblemTile"));
    setLeading(QStringLiteral("outgoing_mail"));
    _sendIcon = new QLabel(this);
    _sendIcon->setObjectName(QStringLiteral("sendIcon"));
    _sendIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The pixmap has to be painted here once, because changeEvent() repaints it only on later
    // changes.
    paintSendIcon();
    layout()->addWidget(_sendIcon);
    _spinner = new ui::ProgressRing(18, this);
    _spinner->setObjectName(QStringLiteral("reportSpinner"));
    // The spinner stays hidden until start(); the arrow and the spinner are both in the layout,
    // and only the visible one takes room.
    _spinner->hide();
    layout()->addWidget(_spinner);
    connect(this, &QPushButton::clicked, this, [this] { start(); });
    watchTexts();
}

void ReportProblemTile::changeEvent(QEvent* event) {
    PrefTile::changeEvent(event);
    // Direction and colour are baked into the pixmap, so a change of either needs a new one. The
    // null check covers events that come before the constructor has made the label.
    if (_sendIcon && (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)) paintSendIcon();
}

// The arrow points the way the layout reads.
void ReportProblemTile::paintSendIcon() {
    QPixmap arrow = ui::Icons::icon(QStringLiteral("send"), palette().color(QPalette::WindowText), 18).pixmap(18, 18);
    // A horizontal scale of -1 mirrors the arrow for right-to-left layouts and leaves its height
    // alone.
    if (layoutDirection() == Qt::RightToLeft) arrow = arrow.transformed(QTransform().scale(-1, 1));
    _sendIcon->setPixmap(arrow);
}

void ReportProblemTile::refresh() {
    setTitle(QStringLiteral("Сообщить о проблеме"));
    // Without a result, before the first sending and during each one, the subtitle explains what a
    // tap does.
    setSubtitle(_result.value_or(QStringLiteral("логи приложения уйдут разработчику одним нажатием")));
}

void ReportProblemTile::start() {
    // The tile stays clickable while sending, so further clicks are dropped here until finish()
    // clears the flag.
    if (_busy) return;
    _busy = true;
    // The previous outcome is forgotten first, so that refresh() does not show it beside the
    // running spinner.
    _result.reset();
    _sendIcon->hide();
    _spinner->show();
    refresh();
    QPointer<ReportProblemTile> self(this);
    // The lambda captures nothing and takes its data as parameters, because those are kept in the
    // coroutine's frame while a capture would die with the temporary lambda at the end of this
    // statement. The container is held by reference and must outlive the sending; the tile may go
    // earlier, which empties the QPointer.
    startDetached([](state::Container& container, QPointer<ReportProblemTile> tile) -> QCoro::Task<> {
        std::optional<bool> sent;
        try {
            auto sending = zarvoSendReport(container);
            sent = co_await sending;
        } catch (...) {
            // A report that could not even start is told like one that was not accepted.
            sent = false;
        }
        // If the tile was destroyed meanwhile, the outcome has nowhere to be shown and is dropped.
        if (tile) tile->finish(sent);
    }(_container, self));
}

// Ends what start() began and makes the tile ready for another tap. An empty outcome is told as a
// failure, just like false; only true gives the thanks.
void ReportProblemTile::finish(std::optional<bool> sent) {
    _busy = false;
    _result = sent.value_or(false) ? QStringLiteral("отправлено, спасибо")
                                   : QStringLiteral("не удалось отправить — проверьте связь и попробуйте ещё раз");
    _spinner->hide();
    _sendIcon->show();
    refresh();
}

}  // namespace zarvo
