/*
 * Shows a consent text and turns the user's choice into a bool. DialogNotifier supplies the
 * function that launches links, and the dialog wraps it in a scheme check before the text view
 * gets it, so a click passes the check first and the launcher second. The coroutine stays
 * suspended until the dialog closes.
 */
#include "ui/overlay/free_profile_consent_dialog.h"

#include "core/logger/logger.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/widget/link_text_view.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

namespace zarvo::ui {

using namespace dialog_parts;

namespace {

// Opens a link of downloaded content: only web addresses, others are logged and ignored.
std::function<void(QUrl)> webOnly(std::function<void(QUrl)> open) {
    return [open = std::move(open)](QUrl url) {
        // A relative link has an empty scheme and is refused too. The warning names just the
        // scheme, which keeps the rest of the link out of the log.
        const QString scheme = url.scheme().toLower();
        if (scheme != u"http" && scheme != u"https") {
            log::Logger(QStringLiteral("FreeProfileConsentDialog"), log::Category::presentation)
                .warning(QStringLiteral("link not opened: scheme [") + scheme + QLatin1Char(']'));
            return;
        }
        if (open) open(std::move(url));
    };
}

}  // namespace

FreeProfileConsentDialog::FreeProfileConsentDialog(const QString& title, const QString& consent, const Translations& texts,
                                                   std::function<void(QUrl)> openUrl, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("freeProfileConsentDialog"));
    setTitle(title);
    auto* view = new LinkTextView(webOnly(std::move(openUrl)));
    view->setObjectName(QStringLiteral("consentText"));
    // The features are spelled out because Qt's default is the GitHub dialect alone, which lets
    // raw HTML in the text be interpreted.
    view->document()->setMarkdown(consent, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                           QTextDocument::MarkdownNoHTML));
    _consent = view;
    setBody(view, kMinWidth, kMaxWidth, true);
    addButton(text(texts, u"common.cancel", "Cancel"), [this] { closeWith(false); })->setObjectName(QStringLiteral("cancel"));
    addButton(text(texts, u"common.kContinue", "Continue"), [this] { closeWith(true); })->setObjectName(QStringLiteral("continue"));
}

QCoro::Task<bool> DialogNotifier::showFreeProfileConsent(QString consent, QString title) {
    // The launch is started without being awaited, so following a link neither closes the dialog
    // nor settles the answer.
    auto shown = show<bool>(new FreeProfileConsentDialog(title, consent, *texts(),
                                                         [](QUrl url) { startDetached(UriUtils::tryLaunch(std::move(url))); }));
    const std::optional<bool> answer = co_await shown;
    // Closing without a choice gives no value and is taken as no consent.
    co_return answer.value_or(false);
}

}  // namespace zarvo::ui
