/*
 * Shows the licence question of one of two services as a rich-text sentence with links, and
 * answers true for agree and false for decline. A link is known by a key: the same string marks
 * its span in the sentence, its focus stop, its focus state and its address. Focus changes and
 * palette changes both end in render(), which rebuilds the whole HTML from the stored sentence.
 * The notifier's coroutines at the end open the dialog and turn its answer into a bool.
 */
#include "ui/overlay/chain_license_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"
#include "ui/widget/link_focus_stop.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {

constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;


void open(const QString& key) {
    auto launch = UriUtils::tryLaunch(ChainLicenseDialog::linkAddress(key));
    startDetached(std::move(launch));
}

}  // namespace

// Terms first, privacy second: the constructor passes the two by position to the translated
// sentence.
QStringList ChainLicenseDialog::linkKeys(Service service) {
    if (service == Service::warp) return {QStringLiteral("warp-terms-of-service"), QStringLiteral("warp-privacy-policy")};
    return {QStringLiteral("psiphon-terms-of-service"), QStringLiteral("psiphon-privacy-policy")};
}

QUrl ChainLicenseDialog::linkAddress(const QString& key) {
    static const QHash<QString, QUrl> addresses{
        {QStringLiteral("warp-terms-of-service"), QUrl(QStringLiteral("https://www.cloudflare.com/application/terms/"))},
        {QStringLiteral("warp-privacy-policy"), QUrl(QStringLiteral("https://www.cloudflare.com/application/privacypolicy/"))},
        {QStringLiteral("psiphon-terms-of-service"), QUrl(QStringLiteral("https://psiphon.ca/en/license.html"))},
        {QStringLiteral("psiphon-privacy-policy"), QUrl(QStringLiteral("https://psiphon.ca/en/privacy.html"))},
    };
    // An unknown key gives an empty QUrl.
    return addresses.value(key);
}

ChainLicenseDialog::ChainLicenseDialog(Service service, const Translations& texts, QWidget* parent)
    : DialogFrame(parent), _service(service) {
    setObjectName(QStringLiteral("chainLicenseDialog"));
    const QStringList keys = linkKeys(service);
    const LinkSpanBuilder tos = linkTo(keys[0]);
    const LinkSpanBuilder privacy = linkTo(keys[1]);
    const bool warp = service == Service::warp;
    setTitle(warp ? texts.dialogs().warpLicense().title() : texts.dialogs().psiphonLicense().title());
    // The sentence is stored because render() needs its spans again whenever the colours change.
    _sentence = warp ? texts.dialogs().warpLicense().description(tos, privacy)
                     : texts.dialogs().psiphonLicense().description(tos, privacy);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString& key : keys) {
        // The key is captured by copy, since `keys` ends with the constructor while the callbacks
        // live on with the stop.
        auto* stop = new LinkFocusStop(key, [this, key](bool focused) { setFocused(key, focused); }, [key] { open(key); }, body);
        layout->addWidget(stop);
        _stops.insert(key, stop);
        _focused.insert(key, false);
    }
    _description = new QLabel(body);
    _description->setObjectName(QStringLiteral("description"));
    _description->setTextFormat(Qt::RichText);
    _description->setWordWrap(true);
    _description->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label takes no focus itself; the keyboard reaches the links through the focus stops made
    // above.
    _description->setFocusPolicy(Qt::NoFocus);
    connect(_description, &QLabel::linkActivated, this, [](const QString& key) { open(key); });
    layout->addWidget(_description);
    // Reads _focused and writes to _description, so it comes after both are set up.
    render();
    setBody(body, kMinWidth, kMaxWidth);

    // The bool given here and below must match the show<bool> of the coroutines that await it.
    addButton(texts.common().decline(), [this] { closeWith(false); })->setProperty("textKey", QStringLiteral("common.decline"));
    addButton(texts.common().agree(), [this] { closeWith(true); })->setProperty("textKey", QStringLiteral("common.agree"));
}

void ChainLicenseDialog::setFocused(const QString& key, bool focused) {
    // A report that changes nothing skips the rebuild.
    if (_focused.value(key) == focused) return;
    _focused.insert(key, focused);
    render();
}

void ChainLicenseDialog::changeEvent(QEvent* event) {
    DialogFrame::changeEvent(event);
    // The null check covers a palette change that arrives before the label is made.
    if (event->type() == QEvent::PaletteChange && _description) render();
}

void ChainLicenseDialog::render() {
    // Lightness runs from 0 to 255, so a window colour below the middle counts as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const bool psiphon = _service == Service::psiphon;
    QString html;
    for (const RichSpan& span : _sentence.spans()) {
        QString text = span.text.toHtmlEscaped();
        // Done after the escaping, which would otherwise turn the inserted break tag into visible
        // text.
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (!span.isLink()) {
            html += text;
            continue;
        }
        const QColor colour = linkColour(_focused.value(span.link), dark);
        QString style = QStringLiteral("color:%1;").arg(colour.name());
        style += psiphon ? QStringLiteral("font-weight:700;text-decoration:underline;") : QStringLiteral("text-decoration:none;");
        // The three-argument arg() fills all places in one pass, so a "%1" inside the text is not
        // replaced.
        html += QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>").arg(span.link.toHtmlEscaped(), style, text);
    }
    // The sentence runs in the page's direction even when it opens with a Latin name.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _description->setText(QStringLiteral("<p dir=\"%1\">%2</p>").arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"), html));
}

QCoro::Task<bool> DialogNotifier::showWarpLicense() {
    auto shown = show<bool>(new ChainLicenseDialog(ChainLicenseDialog::Service::warp, *texts()));
    const std::optional<bool> agreed = co_await shown;
    // Closing the dialog without an answer counts as declining.
    co_return agreed.value_or(false);
}

QCoro::Task<bool> DialogNotifier::showPsiphonLicense() {
    auto shown = show<bool>(new ChainLicenseDialog(ChainLicenseDialog::Service::psiphon, *texts()));
    const std::optional<bool> agreed = co_await shown;
    co_return agreed.value_or(false);
}

}  // namespace zarvo::ui
