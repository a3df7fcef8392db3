/*
 * Builds the rows for the general settings: a shared base lays out icon, title and subtitle, and
 * the tiles on top of it show language, theme, closing action and analytics. Each tile observes
 * its own provider and updates what it shows from there, while the base reacts to new translations
 * and then calls the tile's refresh(). A click starts a coroutine that reads the current value,
 * asks the user or the controller, and writes through a notifier, so the setting itself stays in
 * the container. Tile constructors call watchTexts() last, once their own widgets and observers
 * exist.
 */
#include "features/common/widget/general_pref_tiles.h"

#include "core/analytics/analytics_controller.h"
#include "core/localization/app_locale.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "core/theme/app_theme.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/setting_dialog_ops.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo {

namespace {

// There is no default case, so a compiler that warns about unhandled enum values can point out a
// newly added mode. The empty result is reached only by a value outside the cases.
QString themeKey(AppThemeMode mode) {
    switch (mode) {
        case AppThemeMode::system: return QStringLiteral("pages.settings.general.themeModes.system");
        case AppThemeMode::light: return QStringLiteral("pages.settings.general.themeModes.light");
        case AppThemeMode::dark: return QStringLiteral("pages.settings.general.themeModes.dark");
        case AppThemeMode::black: return QStringLiteral("pages.settings.general.themeModes.black");
    }
    return {};
}

QString themeIcon(AppThemeMode mode) {
    switch (mode) {
        case AppThemeMode::system: return QStringLiteral("auto_awesome");
        case AppThemeMode::light: return QStringLiteral("light_mode");
        case AppThemeMode::dark: return QStringLiteral("dark_mode");
        case AppThemeMode::black: return QStringLiteral("contrast");
    }
    return {};
}

}  // namespace

PrefTile::PrefTile(state::Container& container, QString titleKey, QWidget* parent)
    : QPushButton(parent), _container(container), _titleKey(std::move(titleKey)) {
    setProperty("role", QStringLiteral("tile"));
    setMinimumHeight(56);
    // Taller than a button when its texts wrap.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Only with this flag does a parent layout ask heightForWidth(); without it a wrapped subtitle
    // would not make the row grow.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    _icon = new QLabel(this);
    row->addWidget(_icon);
    auto* column = new QVBoxLayout();
    _column = column;
    column->setSpacing(2);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("tileTitle"));
    _subtitle = new QLabel(this);
    _subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    _subtitle->setProperty("role", QStringLiteral("hint"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setWordWrap(true);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    row->addLayout(column, 1);
    // The pointer passes through the labels, so hover and press belong to the button wherever in
    // the row they land.
    for (QLabel* label : {_icon, _title, _subtitle}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    alignTexts();
}

// Both labels get the text, even the hidden one, so the one on show is current whether or not
// showSubtitleAsValue() has run.
void PrefTile::setSubtitle(const QString& text) {
    _subtitle->setText(text);
    if (_value) _value->setText(text);
}

// Swaps the wrapping subtitle for an elided label directly below it in the column. Further calls
// do nothing, since the label already exists.
void PrefTile::showSubtitleAsValue() {
    if (_value) return;
    _value = new ui::ElidedLabel(_subtitle->text(), this);
    _value->setObjectName(QStringLiteral("tileValue"));
    _value->setProperty("role", QStringLiteral("hint"));
    _value->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Copies the subtitle's state before it is hidden below, so a row whose subtitle was already
    // hidden stays without one. isHidden() is used because isVisible() is also false while the
    // window is not yet shown.
    _value->setVisible(!_subtitle->isHidden());
    _column->insertWidget(_column->indexOf(_subtitle) + 1, _value);
    _subtitle->hide();
}

void PrefTile::hideSubtitle() {
    _subtitle->hide();
    if (_value) _value->hide();
}

// The side is already chosen from the layout direction, and AlignAbsolute stops Qt from mirroring
// it again: without it, AlignRight in a right-to-left tile would end up on the left. Column items
// that are not labels are skipped.
void PrefTile::alignTexts() {
    const Qt::Alignment align = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (int i = 0; i < _column->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(_column->itemAt(i)->widget())) label->setAlignment(align);
}

void PrefTile::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) alignTexts();
}

// Measured from the layout, because the button has no text of its own to size itself by. Content
// 40 high gives 56, the minimum; content 72 high gives 72.
QSize PrefTile::sizeHint() const {
    const QSize content = layout()->sizeHint();
    return {content.width(), std::max(content.height(), minimumHeight())};
}

// A width of 0 lets a narrow parent squeeze the row; the subtitle then wraps and heightForWidth()
// supplies the extra height.
QSize PrefTile::minimumSizeHint() const { return {0, minimumHeight()}; }

bool PrefTile::hasHeightForWidth() const { return layout()->hasHeightForWidth(); }

int PrefTile::heightForWidth(int width) const { return std::max(layout()->totalHeightForWidth(width), minimumHeight()); }

// Call this at the end of the subclass constructor: refresh() is virtual, and during PrefTile's
// own constructor a call would not reach the override. When an update carries no value, the
// previous texts stay in place.
void PrefTile::watchTexts() {
    // The tile's own lines are in the column by now.
    alignTexts();
    state::observe(this, _container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        // Stored before refresh(), because the overrides read the texts through texts().
        _texts = next.requireValue();
        _title->setText(ui::textAt(*_texts, _titleKey));
        // The button itself has no text, so a screen reader would otherwise have no name for it.
        setAccessibleName(_title->text());
        refresh();
    });
}

void PrefTile::setLeading(const QString& iconName) {
    ui::setLiveIcon(_icon, {iconName});
}

// ---- language ------------------------------------------------------------------------------------

LocalePrefTile::LocalePrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.locale"), parent) {
    setObjectName(QStringLiteral("LocalePrefTile"));
    setLeading(QStringLiteral("translate"));
    state::observe(this, container, localePreferencesProvider, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

// Needs no translations, unlike the other tiles, so it can fill the subtitle before any have
// arrived.
void LocalePrefTile::refresh() { setSubtitle(localeName(_container.read(localePreferencesProvider))); }

// Everything needed after the dialog is taken into locals first. Past the co_await only those
// locals are used, not the tile, which may be gone by the time the user answers.
QCoro::Task<> LocalePrefTile::pick() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const QString title = texts() ? ui::textAt(*texts(), u"pages.settings.general.locale") : QString();
    const QList<AppLocale> all{AppLocale::en, AppLocale::ar, AppLocale::es,  AppLocale::fa,   AppLocale::fr,  AppLocale::id,
                               AppLocale::ptBr, AppLocale::ru, AppLocale::tr, AppLocale::zhCn, AppLocale::zhTw};
    const auto locales = container.notifier(localePreferencesProvider);
    // The last argument is the reset action; it writes English through the notifier directly,
    // apart from the result awaited below.
    auto picking = dialogs->showSettingPicker<AppLocale>(
        title, all, container.read(localePreferencesProvider), [](const AppLocale& l) { return localeName(l); },
        [locales] { locales->changeLocale(AppLocale::en); });
    const auto chosen = co_await picking;
    // An empty result leaves the language as it was.
    if (chosen) locales->changeLocale(*chosen);
}

// ---- theme ---------------------------------------------------------------------------------------

ThemeModePrefTile::ThemeModePrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.themeMode"), parent) {
    setObjectName(QStringLiteral("ThemeModePrefTile"));
    state::observe(this, container, themePreferencesProvider, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

void ThemeModePrefTile::refresh() {
    const AppThemeMode mode = _container.read(themePreferencesProvider);
    // The icon depends only on the mode, so it is set even while there are no texts for the
    // subtitle.
    setLeading(themeIcon(mode));
    if (texts()) setSubtitle(ui::textAt(*texts(), themeKey(mode)));
}

QCoro::Task<> ThemeModePrefTile::pick() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto tree = container.read(translationsProvider);
    // Shared ownership keeps this tree alive for the label callback while the dialog is open, even
    // if newer translations replace it in the tile. Without a tree the title is empty and the
    // options show their raw keys.
    const std::shared_ptr<const Translations> t = tree.hasValue() ? tree.requireValue() : nullptr;
    const QString title = t ? ui::textAt(*t, u"pages.settings.general.themeMode") : QString();
    const auto themes = container.notifier(themePreferencesProvider);
    const QList<AppThemeMode> all(kAppThemeModes.begin(), kAppThemeModes.end());
    // As in the language picker, choosing and resetting are separate paths: the callback goes
    // straight to the system mode, and a returned choice is written after the await.
    auto picking = dialogs->showSettingPicker<AppThemeMode>(
        title, all, container.read(themePreferencesProvider),
        [t](const AppThemeMode& m) { return t ? ui::textAt(*t, themeKey(m)) : themeKey(m); },
        [themes] { themes->changeThemeMode(AppThemeMode::system); });
    const auto chosen = co_await picking;
    if (chosen) themes->changeThemeMode(*chosen);
}

// ---- closing -------------------------------------------------------------------------------------

ClosingPrefTile::ClosingPrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.actionAtClosing"), parent) {
    setObjectName(QStringLiteral("ClosingPrefTile"));
    setLeading(QStringLiteral("logout"));
    state::observe(this, container, Preferences::actionAtClose, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

void ClosingPrefTile::refresh() {
    if (!texts()) return;
    const Translations& t = *texts();
    // Refers to the texts by reference, so it must not be kept beyond this call.
    const TextLookup lookup = [&t](const QString& key) { return ui::textAt(t, key, key); };
    setSubtitle(present(_container.read(Preferences::actionAtClose), lookup));
}

// Same pattern as the other pickers: the notifier is held in a local, so the write after the await
// does not go through the tile.
QCoro::Task<> ClosingPrefTile::pick() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto stored = container.notifier(Preferences::actionAtClose);
    auto picking = dialogs->showActionAtClosing(container.read(Preferences::actionAtClose));
    const auto chosen = co_await picking;
    if (chosen) stored->update(*chosen);
}

// ---- analytics -----------------------------------------------------------------------------------

EnableAnalyticsPrefTile::EnableAnalyticsPrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.enableAnalytics"), parent) {
    setObjectName(QStringLiteral("EnableAnalyticsPrefTile"));
    setLeading(QStringLiteral("analytics"));
    _switch = new QCheckBox(this);
    _switch->setObjectName(QStringLiteral("analyticsSwitch"));
    _switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    _switch->setFocusPolicy(Qt::NoFocus);
    // Added after the text column, which has the stretch, so the switch keeps its own width at the
    // end of the row.
    layout()->addWidget(_switch);
    // Sole place where the switch changes. An update without a value leaves it in its last
    // position.
    state::observe(this, container, analyticsControllerProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) _switch->setChecked(next.requireValue());
    });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(flip()); });
    watchTexts();
}

void EnableAnalyticsPrefTile::refresh() {
    if (texts()) setSubtitle(ui::textAt(*texts(), u"pages.settings.general.enableAnalyticsMsg"));
}

// Chooses the direction from the controller's value rather than from the switch, which may lag
// behind it. The switch is not touched here; it follows when the controller reports the new state.
QCoro::Task<> EnableAnalyticsPrefTile::flip() {
    const auto controller = _container.notifier(analyticsControllerProvider);
    const auto value = _container.read(analyticsControllerProvider);
    if (!value.hasValue()) co_return;
    if (value.requireValue()) {
        auto disabling = controller->disableAnalytics();
        co_await disabling;
    } else {
        auto enabling = controller->enableAnalytics();
        co_await enabling;
    }
}

}  // namespace zarvo
