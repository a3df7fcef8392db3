/*
 * Shows LAN sharing as one row with a switch, the masked password and two link buttons, and runs
 * the dialogs behind them. Clicks start detached coroutines that write preferences or make a link;
 * changes of the two preferences come back through observers into refresh, which redraws
 * everything from the stored values. After each wait the coroutines work with locals and not with
 * members, because the widget may be gone by the time a dialog closes.
 */
#include "features/settings/widget/lan_sharing_preference_widget.h"

#include "core/state/view_subscription.h"
#include "features/route_rules/widget/tinted_button.h"
#include "features/settings/model/lan_sharing_link.h"
#include "features/settings/notifier/lan_sharing.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace zarvo {

namespace {

using Options = singbox::ConfigOptions;

}  // namespace

LanSharingPreferenceWidget::LanSharingPreferenceWidget(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.inbound.lanSharing"), parent) {
    setObjectName(QStringLiteral("LanSharingPreferenceWidget"));
    setLeading(QStringLiteral("share"));
    // The password line stands in the subtitle's place.
    hideSubtitle();
    _password = new QLabel(this);
    _password->setObjectName(QStringLiteral("passwordLine"));
    _password->setProperty("role", QStringLiteral("hint"));
    _password->setTextFormat(Qt::PlainText);
    // Mouse events pass through the label to the tile beneath, so a click on the password line
    // opens the password editor like a click elsewhere on the row.
    _password->setAttribute(Qt::WA_TransparentForMouseEvents);
    textColumn()->addWidget(_password);

    _buttons = new QWidget(this);
    auto* row = new QHBoxLayout(_buttons);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    const auto button = [this, row](const char* name, const char* icon) {
        auto* b = new TintedButton(_buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("role", QStringLiteral("textButton"));
        b->setIconName(QString::fromLatin1(icon), 18);
        row->addWidget(b);
        return b;
    };
    _copy = button("copyLink", "link");
    _qr = button("qrCode", "qr_code");
    textColumn()->addWidget(_buttons);

    _switch = new QCheckBox(this);
    _switch->setObjectName(QStringLiteral("lanSwitch"));
    layout()->addWidget(_switch);

    connect(_copy, &QPushButton::clicked, this, [this] { startDetached(copyLink()); });
    connect(_qr, &QPushButton::clicked, this, [this] { startDetached(showQrCode()); });
    // clicked is emitted for the user's action and not for setChecked. With toggled, the
    // setChecked calls in refresh and switchTo would start this coroutine again.
    connect(_switch, &QCheckBox::clicked, this, [this](bool on) { startDetached(switchTo(on)); });
    // The row itself is a button whose click edits the password. The switch and the link buttons
    // handle their own clicks, so using them does not open the editor.
    connect(this, &QPushButton::clicked, this, [this] { startDetached(editPassword()); });
    state::observe(this, container, Options::allowConnectionFromLan, [this](const auto&, const auto&) { refresh(); });
    state::observe(this, container, Options::lanSharingPassword, [this](const auto&, const auto&) { refresh(); });
    watchTexts();
}

// Sets the whole row from the stored values, whichever of them changed, so it can be called at any
// time and repeatedly.
void LanSharingPreferenceWidget::refresh() {
    const bool on = _container.read(Options::allowConnectionFromLan);
    _switch->setChecked(on);
    _buttons->setVisible(on);
    // Switch and buttons need no texts and are already right at this point; the labels below have
    // to wait until translations are there.
    if (!texts()) return;
    const QString password = _container.read(Options::lanSharingPassword);
    // The password is never shown, only one bullet for each of its QChars: "abcd" becomes four
    // bullets. An empty one gives the "not set" text.
    _password->setText(password.isEmpty() ? ui::textAt(*texts(), u"pages.settings.inbound.lanSharingPasswordNotSet")
                                          : QString(password.size(), QChar(0x2022)));
    _copy->setText(ui::textAt(*texts(), u"pages.settings.inbound.copyLink"));
    _qr->setText(ui::textAt(*texts(), u"pages.settings.inbound.qrCode"));
}

QCoro::Task<> LanSharingPreferenceWidget::editPassword() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto password = container.notifier(Options::lanSharingPassword);
    // The reset action captures its own copy of the notifier handle and does not depend on the
    // widget while the dialog is open.
    auto editing = dialogs->showSettingInput<QString>(ui::textAt(*dialogs->texts(), u"pages.settings.inbound.lanSharingPassword"),
                                                      container.read(Options::lanSharingPassword), [password] { password->reset(); });
    const std::optional<QString> entered = co_await editing;
    // No value means nothing was entered and the stored password stays as it is.
    if (entered) password->update(*entered);
}

QCoro::Task<> LanSharingPreferenceWidget::switchTo(bool on) {
    state::Container& container = _container;
    const auto allow = container.notifier(Options::allowConnectionFromLan);
    // Only switching on without a password needs consent. Switching off, or on with a password
    // set, goes straight to the update.
    if (on && container.read(Options::lanSharingPassword).isEmpty()) {
        const auto dialogs = container.read(ui::dialogNotifierProvider);
        const auto texts = dialogs->texts();
        QPointer<QCheckBox> shown(_switch);
        // The click has already checked the box, so it is put back while the question is open and
        // shows the stored state. A refusal then needs no undoing, and after a yes the observer
        // checks it again.
        if (shown) shown->setChecked(false);
        auto asking = dialogs->showConfirmation(ui::textAt(*texts, u"pages.settings.inbound.lanSharing"),
                                                ui::textAt(*texts, u"pages.settings.inbound.lanSharingNoPasswordWarning"));
        const bool agreed = co_await asking;
        if (!agreed) co_return;
    }
    allow->update(on);
}

QCoro::Task<> LanSharingPreferenceWidget::copyLink() { return copyLanSharingLink(_container); }

QCoro::Task<> LanSharingPreferenceWidget::showQrCode() {
    state::Container& container = _container;
    // The link is made first, so the QR dialog opens only when there is one; otherwise the error
    // toast has already been shown.
    auto making = lanSharingLinkNow(container);
    const std::optional<QString> link = co_await making;
    if (!link) co_return;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    // The dialog gets two strings: the text to encode, derived from the link, and the link itself.
    auto showing = dialogs->showQrCode(lanSharingQrText(*link), *link);
    co_await showing;
}

}  // namespace zarvo
