/*
 * Builds the settings page: a title bar with the options menu above a scrolling list of edition
 * tiles and section entries. The constructor creates the widgets mostly without texts, and
 * `retranslate` fills in the title, button and menu texts, finding the menu parts by object name.
 * The section entries handle their own texts and report taps through the navigation callbacks.
 * Import and export run as detached coroutines, so they can outlast the click that started them.
 */
#include "features/app/overview/settings_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/app/widget/always_on_vpn_tile.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/settings/notifier/config_option_notifier.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/page_places.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

namespace zarvo {

namespace {

// Imports after the user confirms that every option may be rewritten.
QCoro::Task<> confirmAndImport(state::Container& container, bool fromFile) {
    // The container is held by reference and used again after the wait for the user's answer, so
    // it has to outlive the open dialog.
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto texts = dialogs->texts();
    auto asking = dialogs->showConfirmation(ui::textAt(*texts, u"common.msg.import.confirm"),
                                            ui::textAt(*texts, u"dialogs.confirmation.settings.import.msg"));
    const bool confirmed = co_await asking;
    if (!confirmed) co_return;
    const auto options = container.notifier(configOptionNotifierProvider);
    auto importing = fromFile ? options->importFromJsonFile() : options->importFromClipboard();
    co_await importing;
}

// The notifier is taken by value: the coroutine's own copy of the pointer keeps it alive until the
// export ends, whoever else lets go of it.
QCoro::Task<> exportOptions(std::shared_ptr<ConfigOptionNotifier> options, bool toFile, bool excludePrivate) {
    auto exporting = toFile ? options->exportJsonFile(excludePrivate) : options->exportJsonClipboard(excludePrivate);
    co_await exporting;
}

// Starts hidden, as a hidden widget takes neither height nor spacing in the list's layout. The
// caller shows it after adding a part.
QWidget* emptySlot(QWidget* parent, const QString& name) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    slot->hide();
    return slot;
}

}  // namespace

SettingsSection::SettingsSection(state::Container& container, QString titleKey, QString subtitleKey, const QString& icon,
                                 std::function<void()> go, QWidget* parent)
    : PrefTile(container, std::move(titleKey), parent), _subtitleKey(std::move(subtitleKey)) {
    setLeading(icon);
    // Without a subtitle the title stands in the middle of the row.
    if (_subtitleKey.isEmpty())
        hideSubtitle();
    _chevron = new QLabel(this);
    // Presses on the chevron go to the button under it, so the whole row reacts as one.
    _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeChevron();
    layout()->addWidget(_chevron);
    connect(this, &QPushButton::clicked, this, [go = std::move(go)] {
        if (go) go();
    });
    // Comes last, when the subtitle key and the chevron are in place. A virtual call made while
    // the base class was still being constructed could not reach this class's `refresh`.
    watchTexts();
}

// The pixmap is drawn once for the current direction and text colour and does not follow them by
// itself, so `changeEvent` calls this again when either changes.
void SettingsSection::placeChevron() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _chevron->setPixmap(ui::Icons::icon(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                                        palette().color(QPalette::WindowText))
                            .pixmap(24, 24));
}

void SettingsSection::changeEvent(QEvent* event) {
    PrefTile::changeEvent(event);
    // The chevron is still null while the constructor sets the icon and hides the subtitle, and a
    // change event may arrive in that time.
    if (_chevron && (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)) placeChevron();
}

void SettingsSection::refresh() {
    // Does nothing until the texts are loaded, nor for an entry without a subtitle key, whose
    // subtitle stays hidden.
    if (texts() && !_subtitleKey.isEmpty()) setSubtitle(ui::textAt(*texts(), _subtitleKey));
}

SettingsPage::SettingsPage(state::Container& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _nav(std::move(navigation)) {
    auto* column = ui::setUpPage(this, QStringLiteral("SettingsPage"));
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 8);
    // An unset navigation callback makes the button do nothing; the same holds for the section
    // entries.
    _back = ui::makeBackButton(this, [this] {
        if (_nav.go) _nav.go(QStringLiteral("/home"));
    });
    bar->addWidget(_back);
    _title = ui::makePageTitle(this);
    bar->addWidget(_title, 1);
    // Also sets `_menu`, so it must run before the menu is named here or filled in `buildMenu`.
    _more = ui::makeOptionsButton(this, &_menu);
    _menu->setObjectName(QStringLiteral("optionsMenu"));
    bar->addWidget(_more);
    bar->addSpacing(8);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("settingsBody"));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(8, 0, 8, 16);
    list->setSpacing(4);
    // The places the edition fills, each shown once it holds something.
    const auto places = container.read(ui::pagePlacesProvider);
    for (const char16_t* name : {ui::places::settingsCountry, ui::places::settingsUpdates, ui::places::settingsPayment,
                                 ui::places::settingsReport}) {
        // The place's name serves twice: as the widget's object name and as the key by which the
        // parts are requested below.
        QWidget* slot = emptySlot(body, QString::fromUtf16(name));
        for (QWidget* part : places->make(slot->objectName(), container, slot)) slot->layout()->addWidget(part);
        if (slot->layout()->count() > 0) slot->show();
        // An empty slot is added too: it stays hidden but keeps its position and can still be
        // found by name.
        list->addWidget(slot);
        // After the connection country: the always-on VPN entry.
        if (slot->objectName() == QString::fromUtf16(ui::places::settingsCountry)) list->addWidget(new AlwaysOnVpnTile(body));
    }

    // Captures the constructor's locals by reference, so it may be used only inside the
    // constructor. The tap callback it creates runs later and therefore holds its own copy of the
    // route name. That name must match a route exactly, and it also forms the object name:
    // "general" gives "section.general".
    const auto section = [&](const char* route, const char* titleKey, const char* subtitleKey, const char* icon) {
        const QString name = QString::fromLatin1(route);
        auto* entry = new SettingsSection(container, QString::fromLatin1(titleKey), QString::fromLatin1(subtitleKey),
                                          QString::fromLatin1(icon), [this, name] {
                                              if (_nav.goNamed) _nav.goNamed(name);
                                          },
                                          body);
        entry->setObjectName(QStringLiteral("section.") + name);
        list->addWidget(entry);
        // The order of these calls is the order on screen and also the order in which
        // `shownSections` reports the entries.
        _sections.push_back(entry);
        return entry;
    };
    section("general", "pages.settings.general.title", "", "layers");
    // Kept in a member because the profile observer below shows and hides this entry, so it must
    // be set before that observer is registered.
    _chain = section("chainOptions", "pages.settings.chain.title", "pages.settings.chain.subtitle", "webhook");
    section("routingOptions", "pages.settings.routing.title", "", "route");
    section("dnsOptions", "pages.settings.dns.title", "", "dns");
    section("inboundOptions", "pages.settings.inbound.title", "", "input");
    section("tlsTricks", "pages.settings.tlsTricks.title", "", "content_cut");
    section("logs", "pages.logs.title", "", "description");
    section("about", "pages.about.title", "", "info");
    // Takes up the spare height, so that a short list stays at the top instead of spreading over
    // the page.
    list->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Must come before the translations are observed: `retranslate` looks up the import and export
    // menus by name and expects both to exist.
    buildMenu();
    // The chain section follows the stored profiles (absent while their count is loading).
    state::observe(this, container, hasAnyProfileProvider, [this](const auto&, const state::AsyncValue<bool>& any) {
        // Null means there is no value yet; both null and false hide the entry.
        const bool* value = any.valueOrNull();
        _chain->setVisible(value && *value);
    });
    state::observe(this, container, translationsProvider, [this](const auto&, const auto&) { retranslate(); });
}

// `isHidden` reports only whether the entry itself was hidden, so the answer is right even before
// the page is on screen, when `isVisible` would be false for every entry. With no stored profile,
// seven of the eight sections are returned, without "section.chainOptions".
QStringList SettingsPage::shownSections() const {
    QStringList out;
    for (QWidget* s : _sections)
        if (!s->isHidden()) out << s->objectName();
    return out;
}

void SettingsPage::buildMenu() {
    // The actions capture this pointer instead of the page, so an import or export still running
    // after the page is closed needs only the container.
    state::Container* c = &_container;
    // Actions are created with an empty text and known by their object name, which `retranslate`
    // uses to label them. Each one is a child of its menu, and its connection ends with that menu.
    const auto add = [](QMenu* menu, const char* name, std::function<void()> run) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    };
    QMenu* imports = _menu->addMenu(QString());
    imports->setObjectName(QStringLiteral("importMenu"));
    add(imports, "import.clipboard", [c] { startDetached(confirmAndImport(*c, false)); });
    add(imports, "import.file", [c] { startDetached(confirmAndImport(*c, true)); });
    QMenu* exports = _menu->addMenu(QString());
    exports->setObjectName(QStringLiteral("exportMenu"));
    // Makes the callback for one combination of target and content, with both flags copied into
    // it. The notifier is looked up at the click, not when the menu is built. For example,
    // `exporting(true, false)` writes a file with the private options included.
    const auto exporting = [c](bool toFile, bool excludePrivate) {
        return [c, toFile, excludePrivate] {
            startDetached(exportOptions(c->notifier(configOptionNotifierProvider), toFile, excludePrivate));
        };
    };
    add(exports, "export.anonymousToClipboard", exporting(false, true));
    add(exports, "export.anonymousToFile", exporting(true, true));
    exports->addSeparator();
    add(exports, "export.allToClipboard", exporting(false, false));
    add(exports, "export.allToFile", exporting(true, false));
    _menu->addSeparator();
    add(_menu, "reset", [c] { c->notifier(configOptionNotifierProvider)->resetOption(); });
}

void SettingsPage::retranslate() {
    // Reads the current value itself, so it needs no argument from the observer. Until
    // translations are available it returns and the existing texts stay. The local copy also keeps
    // the texts alive while `t` refers to them.
    const auto next = _container.read(translationsProvider);
    if (!next.hasValue()) return;
    const Translations& t = *next.requireValue();
    _title->setText(ui::textAt(t, u"pages.settings.title"));
    _back->setToolTip(ui::textAt(t, u"pages.home.title"));
    // The button gets the tooltip's text as its accessible name, so the tooltip has to be set
    // first.
    _back->setAccessibleName(_back->toolTip());
    _more->setAccessibleName(ui::textAt(t, u"common.showMore"));
    // An action that is not found is skipped silently, so a name changed in `buildMenu` but not
    // here leaves its entry without a text.
    const auto name = [&t](QMenu* menu, const char* objectName, QStringView key) {
        if (auto* a = menu->findChild<QAction*>(QString::fromLatin1(objectName))) a->setText(ui::textAt(t, key));
    };
    auto* imports = _menu->findChild<QMenu*>(QStringLiteral("importMenu"));
    auto* exports = _menu->findChild<QMenu*>(QStringLiteral("exportMenu"));
    imports->setTitle(ui::textAt(t, u"common.import"));
    exports->setTitle(ui::textAt(t, u"common.export"));
    name(imports, "import.clipboard", u"pages.settings.options.import.clipboard");
    name(imports, "import.file", u"pages.settings.options.import.file");
    name(exports, "export.anonymousToClipboard", u"pages.settings.options.export.anonymousToClipboard");
    name(exports, "export.anonymousToFile", u"pages.settings.options.export.anonymousToFile");
    name(exports, "export.allToClipboard", u"pages.settings.options.export.allToClipboard");
    name(exports, "export.allToFile", u"pages.settings.options.export.allToFile");
    name(_menu, "reset", u"pages.settings.options.reset");
}

}  // namespace zarvo
