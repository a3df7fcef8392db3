/*
 * Builds small dialogs, each completely in its constructor, and the coroutines that show them and
 * wait for the result. A button ends its dialog with dismiss(), which carries no answer, or with
 * closeWith(), which carries a bool; the waiting coroutine then resumes. Where the caller expects
 * a bool, a missing answer becomes false. Actions that reach outside a dialog, such as opening a
 * link or writing a preference, are passed in as functions, so the dialogs themselves do not touch
 * the container.
 */
#include "ui/overlay/simple_dialogs.h"

#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"
#include "core/state/container.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/overlay/toolkit_labels.h"
#include "ui/texts.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"
#include "ui/widget/link_text_view.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <qrencode.h>

namespace zarvo::ui {

namespace {

// Given to setBody as both the lower and the upper bound, which pins the width; the dialogs using
// the other two constants may vary between them.
constexpr int kAlertWidth = 468;
constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;

QString text(const Translations& texts, QStringView key, const char* english) {
    return textAt(texts, key, QString::fromUtf8(english));
}

// Plain text format makes a message that contains markup, such as "<b>", show its characters
// literally instead of being rendered. The label starts without a parent, so the caller must place
// it in a layout or a body that takes it over.
QLabel* plainLabel(const QString& value, const QString& objectName) {
    auto* label = new QLabel(value);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Opens a link of downloaded content: only web addresses, others are logged and ignored.
std::function<void(QUrl)> webOnly(std::function<void(QUrl)> open) {
    return [open = std::move(open)](QUrl url) {
        const QString scheme = url.scheme().toLower();
        // A relative link has an empty scheme and is therefore refused as well.
        if (scheme != u"http" && scheme != u"https") {
            // Only the scheme is written, so the rest of the address stays out of the log.
            log::Logger(QStringLiteral("FreeProfileConsentDialog"), log::Category::presentation)
                .warning(QStringLiteral("link not opened: scheme [") + scheme + QLatin1Char(']'));
            return;
        }
        // Calling an empty std::function throws, so without a handler an accepted link simply does
        // nothing.
        if (open) open(std::move(url));
    };
}

}  // namespace

CustomAlertDialog::CustomAlertDialog(std::optional<QString> title, const QString& message, const Translations& texts,
                                     QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("customAlertDialog"));
    setTitle(title.value_or(QString()));
    _message = plainLabel(message, QStringLiteral("alertMessage"));
    _message->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps the text on the physical left; without it Qt swaps left and right when
    // the layout direction is right to left.
    _message->setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
    auto* body = new QWidget();
    // Set on the container too, so that the column around the label does not take a right-to-left
    // direction from the application.
    body->setLayoutDirection(Qt::LeftToRight);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_message);
    setBody(body, kAlertWidth, kAlertWidth, true);
    addButton(text(texts, u"common.ok", "OK"), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

// The dialog is created without a parent; showCustomAlertFromErr passes it straight on to
// showPanel.
CustomAlertDialog* CustomAlertDialog::fromErr(const ErrorPair& pair, const Translations& texts) {
    if (pair.message) return new CustomAlertDialog(pair.type, *pair.message, texts);
    return new CustomAlertDialog(std::nullopt, pair.type, texts);
}

ConfirmationDialog::ConfirmationDialog(const QString& title, const QString& message, std::optional<QString> positiveBtnTxt,
                                       const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("confirmationDialog"));
    setTitle(title);
    setBody(plainLabel(message, QStringLiteral("confirmationMessage")), kMinWidth, kMaxWidth, true);
    addButton(text(texts, u"common.cancel", "Cancel"), [this] { closeWith(false); })->setObjectName(QStringLiteral("cancel"));
    // Only a missing optional falls back to "OK"; an empty string counts as given and is used as
    // it is.
    addButton(positiveBtnTxt.value_or(text(texts, u"common.ok", "OK")), [this] { closeWith(true); })
        ->setObjectName(QStringLiteral("positive"));
}

OkDialog::OkDialog(const QString& title, const QString& message, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("okDialog"));
    setTitle(title);
    setBody(plainLabel(message, QStringLiteral("okMessage")), kMinWidth, kMaxWidth, true);
    addButton(text(texts, u"common.ok", "OK"), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

NoActiveProfileDialog::NoActiveProfileDialog(const Translations& texts, std::function<void(QUrl)> openUrl, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("noActiveProfileDialog"));
    setTitle(text(texts, u"dialogs.noActiveProfile.title", "Choose a profile"));
    setBody(plainLabel(text(texts, u"dialogs.noActiveProfile.msg", ""), QStringLiteral("noActiveProfileMessage")), kMinWidth,
            kMaxWidth, true);
    // The address is itself a translated text, so it can differ between languages. It is read once
    // here and copied into the button's handler.
    const QUrl help(text(texts, u"dialogs.noActiveProfile.helpBtn.url", ""));
    addButton(text(texts, u"dialogs.noActiveProfile.helpBtn.label", "Show me how"), [openUrl, help] {
        if (openUrl) openUrl(help);
    })->setObjectName(QStringLiteral("help"));
    addButton(text(texts, u"common.ok", "OK"), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

ExperimentalFeatureNoticeDialog::ExperimentalFeatureNoticeDialog(const Translations& texts, Actions actions, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("experimentalFeatureNoticeDialog"));
    setTitle(text(texts, u"dialogs.experimentalNotice.title", "Experimental features in use"));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(plainLabel(text(texts, u"dialogs.experimentalNotice.msg", ""), QStringLiteral("experimentalMessage")));

    _disable = new QCheckBox(text(texts, u"dialogs.experimentalNotice.disable", "Don't show again"));
    _disable->setObjectName(QStringLiteral("disableNotice"));
    setLiveIcon(_disable, {QStringLiteral("do_not_disturb_on"), {}, QPalette::WindowText, 20});
    // Set before the signal is connected; the other way round, opening the dialog with a ticked
    // box would already call setDisabled.
    _disable->setChecked(actions.disabled);
    // The handler runs on each change of the box, so the choice takes effect at once and stays in
    // force whichever button closes the dialog afterwards.
    connect(_disable, &QCheckBox::stateChanged, this, [set = actions.setDisabled](int state) {
        // A partly checked box counts as not checked.
        if (set) set(state == Qt::Checked);
    });
    column->addWidget(_disable);

    auto* settings = new QPushButton(text(texts, u"pages.settings.title", "Settings"));
    setLiveIcon(settings, {QStringLiteral("settings"), {}, QPalette::WindowText, 20});
    settings->setObjectName(QStringLiteral("openSettings"));
    settings->setProperty("role", QStringLiteral("tile"));
    auto* arrow = new QLabel(settings);
    setLiveIcon(arrow, {QStringLiteral("arrow_forward"), QStringLiteral("arrow_back"), QPalette::WindowText, 20});
    auto* settingsRow = new QHBoxLayout(settings);
    settingsRow->setContentsMargins(12, 0, 12, 0);
    // The stretch takes up the free width and pushes the arrow to the far end of the row.
    settingsRow->addStretch(1);
    settingsRow->addWidget(arrow);
    connect(settings, &QPushButton::clicked, this, [this, open = actions.openSettings] {
        // The dialog is closed before the page changes. The waiting caller gets the same false as
        // for cancel, so going to the settings never counts as agreeing to connect.
        closeWith(false);
        if (open) open();
    });
    column->addWidget(settings);
    setBody(body, kAlertWidth, kAlertWidth, true);

    addButton(toolkitCancelLabel(), [this] { closeWith(false); })->setObjectName(QStringLiteral("cancel"));
    addButton(text(texts, u"connection.connect", "Connect"), [this] { closeWith(true); })->setObjectName(QStringLiteral("connect"));
}

FreeProfileConsentDialog::FreeProfileConsentDialog(const QString& title, const QString& consent, const Translations& texts,
                                                   std::function<void(QUrl)> openUrl, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("freeProfileConsentDialog"));
    setTitle(title);
    // The filter sits in front of the caller's function, so the launcher given by
    // showFreeProfileConsent receives only web links.
    auto* view = new LinkTextView(webOnly(std::move(openUrl)));
    view->setObjectName(QStringLiteral("consentText"));
    view->document()->setMarkdown(consent, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                           QTextDocument::MarkdownNoHTML));
    _consent = view;
    setBody(view, kMinWidth, kMaxWidth, true);
    addButton(text(texts, u"common.cancel", "Cancel"), [this] { closeWith(false); })->setObjectName(QStringLiteral("cancel"));
    addButton(text(texts, u"common.kContinue", "Continue"), [this] { closeWith(true); })->setObjectName(QStringLiteral("continue"));
}

// Encodes first, then stretches the modules, the small squares of the code, over the whole image
// whatever their number. Longer data gives more modules and so smaller squares, while the image
// size stays the same.
QImage renderQrCode(const QString& data, int side) {
    const QByteArray utf8 = data.toUtf8();
    // Version 0 lets the library choose the smallest code that fits, and level L, the lowest error
    // correction, leaves the most room for data. The length is passed in bytes of UTF-8, not in
    // characters.
    QRcode* code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_L);
    if (!code) return {};
    // Four modules of quiet zone on every side.
    const int modules = code->width + 8;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromRgba(fixedColours::qrLight));
    QPainter painter(&image);
    // The unit is usually a fraction: the smallest code has 21 modules, 29 with the quiet zone, so
    // at 268 pixels one module is 268 / 29, about 9.24 pixels.
    const qreal unit = qreal(side) / modules;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fixedColours::qrDark));
    // The library stores one byte per module, row after row; its lowest bit is set for a dark
    // module and the other bits describe the module's role, hence the mask. Light modules need no
    // drawing because the image is already filled.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1) {
                // Adding 4 skips the quiet zone on the left and at the top: with a unit of 9.24
                // the first module starts about 37 pixels in.
                const QRectF cell((x + 4) * unit, (y + 4) * unit, unit, unit);
                // Half a pixel more to the right and below makes neighbouring dark cells overlap,
                // which keeps the rounding of fractional edges from leaving light lines between
                // them.
                painter.drawRect(cell.adjusted(0, 0, 0.5, 0.5));
            }
    // The painter would otherwise still be active on the image while the return value is formed.
    painter.end();
    // The library allocated the code, so its own function must release it. The early return above
    // has nothing to release.
    QRcode_free(code);
    return image;
}

// The constructor stacks two parts without margins or spacing, so the code and the strip below it
// touch and share one width.
QrCodeDialog::QrCodeDialog(const QString& data, const QString& message, QWidget* parent)
    : OverlayPanel(Placement::centred, parent) {
    setObjectName(QStringLiteral("qrCodeDialog"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _code = new QLabel(this);
    _code->setObjectName(QStringLiteral("qrCode"));
    _code->setFixedSize(kWidth, kWidth);
    _code->setAutoFillBackground(true);
    // When the data cannot be encoded the pixmap is null, and the label stays an empty square of
    // the same size.
    _code->setPixmap(QPixmap::fromImage(renderQrCode(data, kWidth)));
    column->addWidget(_code);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("qrStrip"));
    strip->setProperty("role", QStringLiteral("qrStrip"));
    // Lets a style sheet paint the background of this plain widget.
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 12, 12, 12);
    _message = new QLabel(strip);
    _message->setObjectName(QStringLiteral("qrMessage"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    // Keeps the full message within reach when the line below has to cut it.
    _message->setToolTip(message);
    // The strip's margins of 12 on both sides leave 268 - 24 = 244 pixels for the text. It is
    // measured once, with the font the label has at this moment.
    _message->setText(_message->fontMetrics().elidedText(message, Qt::ElideRight, kWidth - 24));
    stripRow->addWidget(_message);
    column->addWidget(strip);
}

// The operations.

QCoro::Task<> DialogNotifier::showCustomAlertFromErr(ErrorPair pair) {
    auto shown = showPanel(CustomAlertDialog::fromErr(pair, *texts()));
    co_await shown;
}

// The arguments are taken by value because a coroutine keeps its parameters in its frame; a
// reference could dangle when the caller's object is gone before the dialog closes.
QCoro::Task<> DialogNotifier::showCustomAlert(std::optional<QString> title, QString message) {
    auto shown = showPanel(new CustomAlertDialog(std::move(title), message, *texts()));
    co_await shown;
}

QCoro::Task<bool> DialogNotifier::showConfirmation(QString title, QString message, std::optional<QString> positiveBtnTxt) {
    auto shown = show<bool>(new ConfirmationDialog(title, message, std::move(positiveBtnTxt), *texts()));
    const std::optional<bool> answer = co_await shown;
    // An empty optional means the dialog ended without an answer, which counts the same as
    // "Cancel".
    co_return answer.value_or(false);
}

QCoro::Task<> DialogNotifier::showOk(QString title, QString message) {
    auto shown = showPanel(new OkDialog(title, message, *texts()));
    co_await shown;
}

QCoro::Task<> DialogNotifier::showNoActiveProfile() {
    // A button handler cannot await, so the launch is started as a detached task and the handler
    // returns at once.
    auto shown = showPanel(new NoActiveProfileDialog(*texts(), [](QUrl url) { startDetached(UriUtils::tryLaunch(std::move(url))); }));
    co_await shown;
}

// True means the caller may go on connecting. That is also the result when no dialog is needed: no
// experimental feature is in use, or the notice has been switched off.
QCoro::Task<bool> DialogNotifier::showExperimentalFeatureNotice() {
    // The check is optional; when no function is set, no feature counts as present.
    const bool present = _hasExperimentalFeatures && _hasExperimentalFeatures();
    if (!present) co_return true;
    if (_container.read(disableExperimentalFeatureNoticeProvider)) co_return true;
    ExperimentalFeatureNoticeDialog::Actions actions;
    // The preference is known to be false here, since a true value has already returned above.
    actions.disabled = false;
    // The handler keeps this plain pointer, so the container must outlive the dialog.
    state::Container* container = &_container;
    actions.setDisabled = [container](bool value) {
        container->notifier(disableExperimentalFeatureNoticeProvider)->update(value);
    };
    // The shared pointer is copied into the handler, which keeps the key alive as long as the
    // dialog may use it. Whether navigation is possible is checked at the click, not now.
    const std::shared_ptr<RootNavKey> key = _container.read(rootNavKeyProvider);
    actions.openSettings = [key] {
        if (key->goNamed) key->goNamed(QStringLiteral("settings"));
    };
    // The dialog watches its preference while it is open.
    auto* dialog = new ExperimentalFeatureNoticeDialog(*texts(), std::move(actions));
    // The callback does nothing; what counts is holding the subscription, because the provider is
    // of the auto-dispose kind and could otherwise be dropped while the box still writes to it. As
    // a local of the coroutine it lasts until the answer has arrived.
    auto keepAlive = _container.listen(disableExperimentalFeatureNoticeProvider, [](const auto&, const auto&) {});
    auto shown = show<bool>(dialog);
    const std::optional<bool> answer = co_await shown;
    co_return answer.value_or(false);
}

QCoro::Task<bool> DialogNotifier::showFreeProfileConsent(QString consent, QString title) {
    // The operation takes the consent first and the title second, the constructor the other way
    // round. Both are QString, so the compiler would not notice a swap.
    auto shown = show<bool>(new FreeProfileConsentDialog(title, consent, *texts(),
                                                         [](QUrl url) { startDetached(UriUtils::tryLaunch(std::move(url))); }));
    const std::optional<bool> answer = co_await shown;
    co_return answer.value_or(false);
}

QCoro::Task<> DialogNotifier::showQrCode(QString data, QString message) {
    auto shown = showPanel(new QrCodeDialog(data, message));
    co_await shown;
}

// The default of false shows the notice until the box is ticked.
const PreferenceProvider<bool> disableExperimentalFeatureNoticeProvider =
    PreferencesNotifier<bool>::createAutoDispose(QStringLiteral("disable_experimental_feature_notice"), false);

}  // namespace zarvo::ui
