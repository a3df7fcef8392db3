/*
 * Tells the user that a profile must be chosen and offers help. The dialog hands the help address
 * to a callback, which DialogNotifier fills with a detached launch; the coroutine resumes once the
 * dialog closes.
 */
#include "ui/overlay/no_active_profile_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QLabel>
#include <QPushButton>

namespace zarvo::ui {

using namespace dialog_parts;

NoActiveProfileDialog::NoActiveProfileDialog(const Translations& texts, std::function<void(QUrl)> openUrl, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("noActiveProfileDialog"));
    setTitle(text(texts, u"dialogs.noActiveProfile.title", "Choose a profile"));
    setBody(plainLabel(text(texts, u"dialogs.noActiveProfile.msg", ""), QStringLiteral("noActiveProfileMessage")), kMinWidth,
            kMaxWidth, true);
    // The address is looked up like the other texts, so each translation can point to its own
    // page. It is read once, when the dialog is built.
    const QUrl help(text(texts, u"dialogs.noActiveProfile.helpBtn.url", ""));
    addButton(text(texts, u"dialogs.noActiveProfile.helpBtn.label", "Show me how"), [openUrl, help] {
        if (openUrl) openUrl(help);
    })->setObjectName(QStringLiteral("help"));
    addButton(text(texts, u"common.ok", "OK"), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

QCoro::Task<> DialogNotifier::showNoActiveProfile() {
    auto shown = showPanel(new NoActiveProfileDialog(*texts(), [](QUrl url) { startDetached(UriUtils::tryLaunch(std::move(url))); }));
    co_await shown;
}

}  // namespace zarvo::ui
