/*
 * A home page note that turns the state of zarvoCrashReportProvider into one line of text or into
 * nothing. The constructor builds a card with an icon and a label, hides the whole widget and only
 * then starts observing. Each state ends in present(), where an empty string means hidden, so text
 * and visibility change together.
 */
#include "features/tolvane/widget/crash_report_banner.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/notifier/zarvo_crash_report.h"
#include "ui/theme/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

namespace {

const QString kSending = QStringLiteral("Прошлый раз приложение закрылось с ошибкой — отправляю отчёт…");
const QString kSent = QStringLiteral("Прошлый раз приложение закрылось с ошибкой. Отчёт отправлен разработчику, спасибо.");
const QString kFailed = QStringLiteral(
    "Прошлый раз приложение закрылось с ошибкой. Отчёт отправить не удалось — попробую при следующем запуске.");

// Whether the recorder holds anything to report; a marker that cannot be read counts as nothing.
bool somethingPending() {
    // This runs inside the observer's callback, so whatever pending() throws is stopped here and
    // leaves the banner hidden.
    try {
        const auto found = ZarvoCrash::pending();
        // Either sign is enough: a recorded crash without a marker counts, and so does a marker
        // without a crash.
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
    // Scaled from the label's own font, so a 12 pt text becomes 10.2 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    _text->setFont(small);
    row->addWidget(_text, 1);
    // An explicit hide keeps Qt from showing the banner along with its parent before there is
    // something to tell.
    QWidget::hide();

    state::observe(this, container, zarvoCrashReportProvider,
                   [this](const auto&, const state::AsyncValue<std::optional<bool>>& report) {
                       // While loading, the recorder decides whether there is anything to
                       // announce. A finished report has three outcomes: no value hides the
                       // banner, true thanks the user, false says that sending failed. An error of
                       // the provider itself hides the banner as well.
                       report.when(
                           [this] { present(somethingPending() ? kSending : QString()); },
                           [this](const std::optional<bool>& sent) { present(!sent ? QString() : *sent ? kSent : kFailed); },
                           [this](const auto&) { present(QString()); });
                   });
}

// isHidden() looks at the widget's own flag, not at its ancestors, so the text is still given
// while the page around it is not on screen.
QString CrashReportBanner::text() const { return isHidden() ? QString() : _text->text(); }

void CrashReportBanner::present(const QString& text) {
    _text->setText(text);
    setVisible(!text.isEmpty());
}

}  // namespace zarvo
