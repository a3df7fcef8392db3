/*
 * Tells the user about a newer version and offers its release page. The dialog only displays the
 * two version strings and calls back; checking the page's address and launching it stay in
 * DialogNotifier's callback. Since that callback does not close the dialog, the coroutine ends
 * when the dialog is closed, not when the page is opened.
 */
#include "ui/overlay/new_version_dialog.h"

#include "core/app_info/app_addresses.h"
#include "core/logger/logger.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;

const log::Logger& dialogLogger() {
    static const log::Logger logger(QStringLiteral("NewVersionDialog"), log::Category::presentation);
    return logger;
}

// Only the two widths are imported from dialog_parts, so this label stands beside the shared one
// of the same name, which also makes its text selectable and sets the object name.
QLabel* plainLabel(const QString& value) {
    auto* label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
}  // namespace

NewVersionDialog::NewVersionDialog(const QString& currentVersion, const QString& newVersion, const Translations& texts,
                                   std::function<void()> openRelease, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("newVersionDialog"));
    setTitle(texts.dialogs().newVersion().title());
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* message = plainLabel(texts.dialogs().newVersion().msg());
    message->setObjectName(QStringLiteral("message"));
    column->addWidget(message);
    column->addSpacing(8);
    // A line of a caption in the small body style and a value in the medium label style.
    const auto line = [&](const char* name, const QString& caption, const QString& value) {
        // The row has no parent until addLayout puts it into the column, which then gives its
        // labels to `body`.
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        auto* captionLabel = new QLabel(caption);
        captionLabel->setTextFormat(Qt::PlainText);
        captionLabel->setProperty("role", QStringLiteral("bodySmall"));
        auto* valueLabel = new QLabel(value);
        valueLabel->setTextFormat(Qt::PlainText);
        valueLabel->setObjectName(QString::fromLatin1(name));
        valueLabel->setProperty("role", QStringLiteral("labelMedium"));
        row->addWidget(captionLabel);
        row->addWidget(valueLabel);
        // The stretch takes the spare width, so the value stays right beside its caption.
        row->addStretch(1);
        column->addLayout(row);
    };
    line("currentVersion", texts.dialogs().newVersion().currentVersion(), currentVersion);
    line("newVersion", texts.dialogs().newVersion().newVersion(), newVersion);
    setBody(body, kMinWidth, kMaxWidth, true);
    // `dismiss` closes without an answer, which is enough because the caller reads none.
    addButton(texts.common().later(), [this] { dismiss(); })->setObjectName(QStringLiteral("later"));
    addButton(texts.dialogs().newVersion().updateNow(), [openRelease] {
        if (openRelease) openRelease();
    })->setObjectName(QStringLiteral("updateNow"));
}

QCoro::Task<> DialogNotifier::showNewVersion(QString currentVersion, QString newVersion, QUrl releasePage) {
    const AppAddresses addresses = _container.read(appAddressesProvider);
    // The addresses and the page are captured by copy and checked again at each press, since the
    // button can be pressed more than once while the dialog is open.
    const auto openRelease = [addresses, releasePage] {
        // The page comes from the release list: only a page of the repository's host is opened.
        if (!addresses.isTrustedDownloadedLink(releasePage)) {
            // The address is redacted before it goes into the log.
            dialogLogger().warning(QStringLiteral("not opening a release page off the repository's host: [") +
                                   UriUtils::redactForLog(releasePage) + QLatin1Char(']'));
            return;
        }
        // The launch runs detached, so the button's handler returns at once.
        startDetached(UriUtils::tryLaunch(releasePage));
    };
    auto shown = showPanel(new NewVersionDialog(currentVersion, newVersion, *texts(), openRelease));
    co_await shown;
}

}  // namespace zarvo::ui
