/*
 * Builds and drives the bottom sheet about another VPN, with texts picked by the reason it opens
 * for. showForeignVpnSheet() shows one sheet at a time, using a flag held while its coroutine
 * waits. Inside the sheet, refresh() has the guard run a check, the result replaces _info, and
 * present() redraws the changing widgets from _info and _checking. connectZarvo() closes the sheet
 * and starts the connection, with or without the preflight check.
 */
#include "features/tolvane/widget/zarvo_vpn_guard_sheet.h"

#include "core/state/view_subscription.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/connection/notifier/connection_services.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zarvo {

namespace {

bool sheetOpen = false;

// Clears the open flag however the sheet's showing ends.
struct OpenSheetMark {
    OpenSheetMark() { sheetOpen = true; }
    ~OpenSheetMark() { sheetOpen = false; }
    // A copy would clear the flag when it died, while the sheet was still up.
    OpenSheetMark(const OpenSheetMark&) = delete;
    OpenSheetMark& operator=(const OpenSheetMark&) = delete;
};

// There is no default case, so a compiler that checks enum switches can point out a new reason
// with no title.
QString titleOf(ZarvoGuardReason reason) {
    switch (reason) {
    case ZarvoGuardReason::preflight: return QStringLiteral("Сейчас включён другой VPN");
    case ZarvoGuardReason::revoked: return QStringLiteral("Зарво отключил другой VPN");
    case ZarvoGuardReason::setup: return QStringLiteral("Постоянный VPN");
    }
    return {};
}

QString bodyOf(ZarvoGuardReason reason, const ZarvoForeignVpnInfo& info) {
    switch (reason) {
    case ZarvoGuardReason::preflight:
        // With a label to show, the text names the app and blames Android's always-on setting;
        // with none, the general advice below is used. As this depends on info, the body can
        // change after a new check.
        if (const auto label = info.alwaysOnForeignLabel()) {
            return QStringLiteral("В настройках Android «постоянным VPN» назначено приложение «") + *label +
                   QStringLiteral("». Пока так, система не даст Зарву подключиться.");
        }
        return QStringLiteral("Два VPN одновременно мешают друг другу: часть трафика пойдёт мимо Зарва или интернет "
                              "пропадёт. Лучше выключить другой VPN и подключить Зарво.");
    case ZarvoGuardReason::revoked:
        return QStringLiteral("Другое VPN-приложение только что перехватило соединение. На телефоне может работать только "
                              "один VPN — пока включён чужой, Зарво работать не будет.");
    case ZarvoGuardReason::setup:
        return QStringLiteral("Если сделать Зарво «постоянным VPN», телефон сам будет поднимать его при включении, а "
                              "другие VPN-приложения не смогут перехватывать соединение.");
    }
    return {};
}

QLabel* wrappingText(QWidget* parent, const QString& objectName, const QString& role, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("role", role);
    // The body may hold another app's name, and Qt's default format would guess whether that is
    // rich text; plain text shows it as it is.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* sheetButton(QWidget* parent, const QString& objectName, const QString& text, const QString& role,
                         const QString& icon, QColor ui::ColorScheme::*iconRole) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    if (!role.isEmpty()) button->setProperty("role", role);
    button->setCursor(Qt::PointingHandCursor);
    // iconRole is read in this branch alone, so a button with no icon can pass nullptr for it, as
    // the close button does.
    if (!icon.isEmpty()) {
        button->setIconSize(QSize(18, 18));
        ui::setLiveIcon(button, {icon, {}, QPalette::ButtonText, 18, ui::schemeColour(iconRole)});
    }
    return button;
}

// The parameters are taken by value, since references could dangle once the coroutine suspends:
// the guard stays alive until its check ends, even if the sheet is gone. `done` runs only while
// the sheet lives, so it can use the sheet without testing for it.
QCoro::Task<> checkFor(QPointer<ForeignVpnSheet> sheet, std::shared_ptr<ZarvoVpnGuard> guard,
                       std::function<void(ZarvoForeignVpnInfo)> done) {
    auto checking = guard->check();
    ZarvoForeignVpnInfo info = co_await checking;
    if (sheet) done(std::move(info));
}

}  // namespace

QString toString(ZarvoGuardReason reason) {
    switch (reason) {
    case ZarvoGuardReason::preflight: return QStringLiteral("ZarvoGuardReason.preflight");
    case ZarvoGuardReason::revoked: return QStringLiteral("ZarvoGuardReason.revoked");
    case ZarvoGuardReason::setup: return QStringLiteral("ZarvoGuardReason.setup");
    }
    return {};
}

bool foreignVpnSheetOpen() { return sheetOpen; }

QCoro::Task<> showForeignVpnSheet(state::Container& container, ZarvoForeignVpnInfo info, ZarvoGuardReason reason) {
    if (sheetOpen) co_return;
    // Made after the test above: a call that is turned away must not build a mark, whose
    // destructor would clear the flag of the sheet still open. It lives in the coroutine frame, so
    // the flag holds until the wait below ends.
    const OpenSheetMark mark;
    const auto key = container.read(ui::rootNavKeyProvider);
    auto shown = ui::showOnLayer(key ? key->layer : nullptr, new ForeignVpnSheet(container, std::move(info), reason));
    co_await shown;
}

ForeignVpnSheet::ForeignVpnSheet(state::Container& container, ZarvoForeignVpnInfo info, ZarvoGuardReason reason,
                                 QWidget* parent)
    : ui::BottomSheet(false, parent),
      _container(container),
      _guard(container.read(zarvoVpnGuardProvider)),
      _reason(reason),
      _info(std::move(info)) {
    setObjectName(QStringLiteral("foreignVpnSheet"));
    // Its texts are Russian in every language of the app, so it always reads left to right (its
    // buttons keep their natural width: a stretched button that runs against the app's direction
    // parts its icon from its text).
    setLayoutDirection(Qt::LeftToRight);
    QVBoxLayout* column = content();

    // Header: the reason's icon, the title and, while a look runs, a small spinner.
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("foreignVpnIcon"));
    const bool setup = reason == ZarvoGuardReason::setup;
    ui::setLiveIcon(icon, {setup ? QStringLiteral("verified_user") : QStringLiteral("warning"), {}, QPalette::WindowText, 28,
                           ui::schemeColour(setup ? &ui::ColorScheme::primary : &ui::ColorScheme::error)});
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addWidget(wrappingText(this, QStringLiteral("foreignVpnTitle"), QStringLiteral("titleMediumStrong"),
                                   titleOf(reason)),
                      1);
    _spinner = new ui::ProgressRing(16, this);
    _spinner->setObjectName(QStringLiteral("foreignVpnSpinner"));
    header->addWidget(_spinner, 0, Qt::AlignVCenter);
    column->addLayout(header);

    _body = wrappingText(this, QStringLiteral("foreignVpnBody"), QStringLiteral("bodyLarge"));
    column->addWidget(_body);

    // For setup, _found, _connect and _force stay null. present() tests _found on behalf of all
    // three, so they must be created together.
    if (!setup) {
        _found = wrappingText(this, QStringLiteral("foreignVpnFound"), QStringLiteral("hint"));
        column->addWidget(_found);
        column->addWidget(wrappingText(this, QStringLiteral("foreignVpnWhere"), QStringLiteral("bodySmall"),
                                       QStringLiteral("Где выключить: Системные настройки → VPN, либо в самом "
                                                      "приложении другого VPN.")));
        _connectRow = new QWidget(this);
        auto* row = new QVBoxLayout(_connectRow);
        row->setContentsMargins(0, 4, 0, 0);
        row->setSpacing(8);
        _connect = sheetButton(_connectRow, QStringLiteral("foreignVpnConnect"), QString(), QString(),
                               QStringLiteral("power_settings_new"), &ui::ColorScheme::onPrimary);
        connect(_connect, &QPushButton::clicked, this, [this] { connectZarvo(false); });
        row->addWidget(_connect, 0, Qt::AlignHCenter);
        _force = sheetButton(_connectRow, QStringLiteral("foreignVpnForce"), QStringLiteral("Подключить всё равно"),
                             QStringLiteral("outlined"), QStringLiteral("play_arrow"), &ui::ColorScheme::primary);
        connect(_force, &QPushButton::clicked, this, [this] { connectZarvo(true); });
        row->addWidget(_force, 0, Qt::AlignHCenter);
        column->addWidget(_connectRow);
    }

    auto* last = new QHBoxLayout();
    last->setSpacing(8);
    auto* recheck = sheetButton(this, QStringLiteral("foreignVpnRecheck"), QStringLiteral("Проверить снова"),
                                QStringLiteral("outlined"), QStringLiteral("refresh"), &ui::ColorScheme::primary);
    connect(recheck, &QPushButton::clicked, this, [this] { refresh(); });
    last->addWidget(recheck);
    last->addStretch(1);
    auto* close = sheetButton(this, QStringLiteral("foreignVpnClose"), QStringLiteral("Закрыть"),
                              QStringLiteral("textButton"), QString(), nullptr);
    connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
    last->addWidget(close);
    column->addLayout(last);

    // Looks again now and each time the app comes back to the front, for as long as it is shown.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) refresh();
    });
    // Comes after the widgets are built, because present() writes to them; the info passed in is
    // on screen while the first look runs.
    present();
    refresh();
}

void ForeignVpnSheet::refresh() {
    // One look at a time, so an older answer can't overwrite a newer one. A request made meanwhile
    // is dropped, not queued.
    if (_checking) return;
    _checking = true;
    present();
    QPointer<ForeignVpnSheet> self(this);
    startDetached(checkFor(self, _guard, [self](ZarvoForeignVpnInfo info) {
        self->_info = std::move(info);
        self->_checking = false;
        self->present();
        // Invalidated so that the shared value doesn't stay older than what the sheet has just
        // learned.
        self->_container.invalidate(zarvoForeignVpnInfoProvider);
    }));
}

void ForeignVpnSheet::present() {
    _spinner->setVisible(_checking);
    _body->setText(bodyOf(_reason, _info));
    if (!_found) return;
    // Interfaces tun0 and wg0 are listed as `tun0, wg0`; an empty list would leave a bare heading,
    // so the label is hidden then.
    _found->setText(QStringLiteral("Найдено: ") + _info.interfaces.join(QStringLiteral(", ")));
    _found->setVisible(!_info.interfaces.isEmpty());
    // If active is false but alwaysOnForeign is true, this is true: the main button is disabled
    // and asks to turn the other VPN off first, and the force button appears. With both false, the
    // main button is enabled and the force button hidden.
    const bool present = otherVpnPresent();
    _connect->setText(present ? QStringLiteral("Сначала выключите другой VPN") : QStringLiteral("Подключить Зарво"));
    _connect->setEnabled(!present);
    _force->setVisible(present);
}

// Members are still used after dismiss(), so the sheet must outlive this call.
void ForeignVpnSheet::connectZarvo(bool force) {
    dismiss();
    // Asked for before the toggle below, so the connect it starts comes after the waiver.
    if (force) _guard->skipNextPreflight();
    const auto state = _container.read(connectionNotifierProvider);
    const ConnectionStatus* status = state.valueOrNull();
    // A toggle would cut a connection that is already up, so it is called only from an error or
    // from Disconnected. While the state is loading with no error, neither test holds and nothing
    // starts.
    if (state.hasError() || (state.isData() && status && status->is<ConnectionStatus::Disconnected>()))
        startDetached(_container.notifier(connectionNotifierProvider)->toggleConnection());
}

}  // namespace zarvo
