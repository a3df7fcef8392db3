/*
 * Runs the sheet that adds a profile from the clipboard, a file, a typed form or a URL given at
 * construction. Each source ends in the add-profile notifier, and the sheet itself only observes
 * state: the addition and the chosen page decide through render() which page shows, and the free
 * switch decides whether the free list exists. When an addition turns from not done to done, the
 * sheet dismisses itself. Since the observers touch the pages, all widgets that they use are built
 * before the observers are attached. Height follows from width, so changes of page or list
 * announce new geometry.
 */
#include "features/profile/widget/add_profile_modal.h"

#include "core/exchange/exchange_services.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "core/state/view_subscription.h"
#include "core/theme/breakpoint.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/add_profile_page_notifier.h"
#include "features/profile/notifier/free_profiles_notifier.h"
#include "features/profile/overview/profile_details_page.h"
#include "features/profile/widget/add_profile_parts.h"
#include "features/profile/widget/free_btns.h"
#include "ui/custom_text_form_field.h"
#include "core/dialog/dialog_service.h"
#include "ui/overlay/toolkit_labels.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/height_reveal.h"
#include "ui/widget/page_frame.h"
#include "ui/widget/vertical_arrows_move_focus.h"
#include "utils/detached_task.h"
#include "utils/validators.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zarvo {

namespace {

using namespace add_profile_parts;

// Falls back to the wide layout while the provider has no value. It is a single read, not a
// subscription, so buttons keep the variant they were built with.
bool isMobile(state::Container& container) { return container.read(isMobileBreakpointProvider).value_or(false); }

// A chosen file: read whole and added when it is UTF-8 text; otherwise the problem is shown.
QCoro::Task<> addFromFile(state::Container* container, QString title, QString notUtf8) {
    // The strings are coroutine parameters taken by value, so they live in the coroutine's frame
    // across the waits below. The container comes as a plain pointer and has to outlive the whole
    // operation, including the time the file dialog stays open.
    auto picker = container->read(filePickerServiceProvider);
    auto picking = picker->pickOpenFile(title, QStringLiteral("txt json"));
    const std::optional<QString> path = co_await picking;
    // A cancelled dialog gives no path; that case, like a path that no longer exists, ends without
    // a message.
    if (!path || !QFileInfo::exists(*path)) co_return;
    const auto content = readProfileTextFile(*path);
    if (!content) {
        // The toast joins the caller's headline and the reader's own detail with a colon. Without
        // a toast service the failure passes silently, and in both cases nothing is added.
        if (auto toasts = container->read(toastServiceProvider)) toasts->showErrorToast(notUtf8 + QStringLiteral(": ") + content.error());
        co_return;
    }
    auto adder = container->notifier(addProfileNotifierProvider);
    // From here on the file's text takes the same route as pasted text, so both sources share one
    // way of being interpreted.
    auto adding = adder->addClipboard(*content);
    co_await adding;
}

}  // namespace

// The height is fixed and the width expands, so the row shares out the width while the sheet sets
// the height again on each resize. The icon name and the mobile flag are stored first because
// paintIcon() reads them.
FixBtn::FixBtn(int size, const QString& label, const QString& icon, bool mobile, QWidget* parent)
    : QToolButton(parent), _icon(icon), _mobile(mobile) {
    setProperty("role", QStringLiteral("outlinedBox"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(size);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int iconSize = mobile ? 32 : 40;
    // The icon area is taller than the glyph by the gap above the label: 32 by 36 on mobile, 40 by
    // 48 otherwise. paintIcon() builds a pixmap of exactly this size, so the two must change
    // together.
    setIconSize(QSize(iconSize, iconSize + (mobile ? 4 : 8)));
    paintIcon();
    setText(label);
    setAccessibleName(label);
}

void FixBtn::paintIcon() {
    const int iconSize = _mobile ? 32 : 40;
    // The gap under the icon is drawn as part of it.
    QPixmap glyph(iconSize, iconSize + (_mobile ? 4 : 8));
    glyph.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has finished with the pixmap before the
        // pixmap is turned into an icon.
        QPainter painter(&glyph);
        // Drawn from the top left corner, which leaves the lowest 4 or 8 rows transparent as the
        // gap.
        painter.drawPixmap(0, 0, ui::Icons::icon(_icon, palette().color(QPalette::Highlight), iconSize).pixmap(iconSize, iconSize));
    }
    setIcon(QIcon(glyph));
}

void FixBtn::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The colour is baked into the pixmap, so a theme change would leave the old one on screen
    // unless the icon is drawn again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paintIcon();
}

AddProfileModal::AddProfileModal(state::Container& container, std::optional<QString> url, QWidget* parent)
    : ui::BottomSheet(true, parent), _container(container), _url(std::move(url)) {
    setObjectName(QStringLiteral("addProfileModal"));
    content()->setContentsMargins(0, 0, 0, 0);
    content()->setSpacing(0);
    // Without loaded translations `_texts` stays null and the fallback strings are used. This has
    // to come before the pages are built, since they read their labels from it once.
    if (auto loaded = container.read(translationsProvider); loaded.hasValue()) _texts = loaded.requireValue();

    _pages = new QStackedWidget(this);
    // Needs `_pages` to exist already, as the new page takes it for its parent.
    _options = makeOptions();
    _pages->addWidget(_options);

    _loading = new QWidget(_pages);
    _loading->setObjectName(QStringLiteral("profileLoading"));
    auto* loadingColumn = new QVBoxLayout(_loading);
    loadingColumn->setContentsMargins(64, 64, 64, 64);
    loadingColumn->setSpacing(0);
    auto* adding = new QLabel(text(_texts, u"pages.profileDetails.form.loading", QStringLiteral("Adding profile...")), _loading);
    adding->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(adding);
    loadingColumn->addSpacing(20);
    auto* progress = new QProgressBar(_loading);
    // An empty range turns the bar into a busy indicator, since no progress figure is available.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    loadingColumn->addWidget(progress);
    loadingColumn->addSpacing(8);
    auto* cancel = new QPushButton(ui::toolkitCancelLabel(), _loading);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("role", QStringLiteral("textButton"));
    // Releasing the add holder cancels its download; the sheet then shows its page again.
    connect(cancel, &QPushButton::clicked, this, [this] { _container.invalidate(addProfileNotifierProvider); });
    loadingColumn->addWidget(cancel, 0, Qt::AlignCenter);
    _pages->addWidget(_loading);
    content()->addWidget(_pages);

    // Remembered for showEvent(): if an addition was already running when the sheet was built, the
    // sheet's own URL is not started on top of it.
    _loadingAtFirstBuild = container.read(addProfileNotifierProvider).isLoading();
    state::observe(this, container, freeSwitchNotifierProvider, [this](const auto&, bool shown) { setFreeShown(shown); });
    state::observe(this, container, addProfilePageNotifierProvider, [this](const auto&, const auto&) { render(); });
    state::observe(this, container, addProfileNotifierProvider,
                   [this](const std::optional<ProfileActionState>& previous, const ProfileActionState& next) {
                       // The page is brought up to date first, whatever the new state is, so a
                       // failed or cancelled addition leaves the loading view as well.
                       render();
                       // A profile was added: the sheet closes after the frame.
                       if (next.isDone() && previous && !previous->isDone()) {
                           // The zero timer lets the current notification finish before the sheet
                           // goes away. With the sheet as its context, the call is dropped if the
                           // sheet is destroyed first. Two completions could each queue a call,
                           // and `_closing` lets only the first one dismiss.
                           QTimer::singleShot(0, this, [this] {
                               if (_closing) return;
                               _closing = true;
                               dismiss();
                           });
                       }
                   });
}

AddProfileModal::~AddProfileModal() = default;

// Stacks the source buttons, the slot for the free list and the bottom bar. Only the slot has a
// stretch factor, so it takes the spare height and keeps the bar at the bottom. The controls write
// to notifiers or start tasks; page changes come back through the observers.
QWidget* AddProfileModal::makeOptions() {
    auto* page = new QWidget(_pages);
    page->setObjectName(QStringLiteral("addProfileOptions"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, kGap, 0, 0);
    column->setSpacing(0);

    const bool mobile = isMobile(_container);
    // A starting value based on the widest sheet; resizeEvent() replaces it once the real width is
    // known.
    const int size = buttonSize(ui::BottomSheet::kMaxWidth);
    _fixBtns = new QWidget(page);
    _fixBtns->setObjectName(QStringLiteral("fixBtns"));
    auto* row = new QHBoxLayout(_fixBtns);
    row->setContentsMargins(kGap, 0, kGap, 0);
    row->setSpacing(kGap);
    auto* clipboard = new FixBtn(size, text(_texts, u"common.clipboard", QStringLiteral("Clipboard")), QStringLiteral("content_paste"),
                                 mobile, _fixBtns);
    clipboard->setObjectName(QStringLiteral("add_from_clipboard_button"));
    connect(clipboard, &QToolButton::clicked, this, [this] {
        auto board = _container.read(clipboardServiceProvider);
        // A missing clipboard service and a clipboard without text both become an empty string,
        // which is still handed to the notifier instead of being dropped here.
        const QString pasted = board ? board->text().value_or(QString()) : QString();
        startDetached(_container.notifier(addProfileNotifierProvider)->addClipboard(pasted));
    });
    auto* file = new FixBtn(size, text(_texts, u"common.file", QStringLiteral("File")), QStringLiteral("description"), mobile, _fixBtns);
    file->setObjectName(QStringLiteral("add_from_file_button"));
    connect(file, &QToolButton::clicked, this, &AddProfileModal::pickFile);
    auto* manual = new FixBtn(size, text(_texts, u"common.manually", QStringLiteral("Manually")), QStringLiteral("add"), mobile, _fixBtns);
    manual->setObjectName(QStringLiteral("add_manually_button"));
    connect(manual, &QToolButton::clicked, this, [this] { _container.notifier(addProfilePageNotifierProvider)->goManual(); });
    // Equal stretch factors give the three buttons equal widths.
    for (auto* button : {clipboard, file, manual}) row->addWidget(button, 1);
    column->addWidget(_fixBtns);

    // Stays empty until the switch is on; setFreeShown() puts the list in and takes it out.
    _freeSlot = new QWidget(page);
    _freeSlot->setObjectName(QStringLiteral("freeSlot"));
    _freeColumn = new QVBoxLayout(_freeSlot);
    _freeColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_freeSlot, 1);

    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("navBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(kGap, kGap, kGap, 4);
    auto* freeGroup = new QWidget(bar);
    freeGroup->setObjectName(QStringLiteral("free"));
    auto* freeRow = new QHBoxLayout(freeGroup);
    freeRow->setContentsMargins(0, 0, 0, 0);
    freeRow->setSpacing(8);
    auto* freeSwitch = new QCheckBox(text(_texts, u"common.free", QStringLiteral("Free")), freeGroup);
    freeSwitch->setObjectName(QStringLiteral("freeSwitch"));
    // The label stands before the switch.
    freeSwitch->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    // The switch only reports its state. The list appears when the notifier's change arrives at
    // setFreeShown(), so a change made elsewhere has the same effect as a click.
    connect(freeSwitch, &QCheckBox::toggled, this, [this](bool on) { _container.notifier(freeSwitchNotifierProvider)->onChange(on); });
    freeRow->addWidget(freeSwitch);
    barRow->addWidget(freeGroup);
    barRow->addStretch(1);
    auto* help = new QPushButton(text(_texts, u"common.help", QStringLiteral("Help")), bar);
    help->setObjectName(QStringLiteral("help"));
    help->setProperty("role", QStringLiteral("pill"));
    ui::setLiveIcon(help, {QStringLiteral("help_outline"), {}, QPalette::WindowText, 18});
    connect(help, &QPushButton::clicked, this, [this] {
        startDetached(_container.read(dialogServiceProvider)->showNoActiveProfile());
    });
    barRow->addWidget(help);
    column->addWidget(bar);
    return page;
}

QWidget* AddProfileModal::currentPage() const { return _pages->currentWidget(); }

// Picks the page from the current state alone, so either observer may call it at any time. A
// running addition outranks the page choice, and the manual page outranks the options.
void AddProfileModal::render() {
    if (_container.read(addProfileNotifierProvider).isLoading()) {
        _pages->setCurrentWidget(_loading);
    } else if (_container.read(addProfilePageNotifierProvider) == AddProfilePages::manual) {
        // Built on first use and kept while the loading view covers it, so after a failed or
        // cancelled addition the user finds the form with its entries intact.
        if (!_manual) {
            _manual = new AddProfileManual(_container, _texts, _pages);
            _pages->addWidget(_manual);
        }
        _pages->setCurrentWidget(_manual);
    } else {
        // The form starts empty the next time.
        if (_manual) _manual->deleteLater();
        // deleteLater() leaves the object alive until the event loop runs, and the QPointer would
        // go on pointing at it. Clearing it now makes a quick return to the manual page build a
        // new form instead of showing one about to be deleted.
        _manual = nullptr;
        _pages->setCurrentWidget(_options);
    }
    // The pages differ in height, so the layout has to ask heightForWidth() again.
    updateGeometry();
}

// Creates or destroys the list to match the wanted state. Repeating the same value changes
// nothing, since both branches also check whether the list exists.
void AddProfileModal::setFreeShown(bool shown) {
    if (shown && !_free) {
        _free = new FreeBtns(_container, _freeSlot);
        _freeColumn->addWidget(_free);
    } else if (!shown && _free) {
        // Releasing the grid releases the list: showing it again downloads it anew.
        delete _free;
        // This is a plain pointer, and heightForWidth() and freeList() read it, so it must not
        // outlive the list.
        _free = nullptr;
    }
    // Brings the check box in line when the change did not come from it. Setting it emits toggled
    // and reports the value back to the notifier, which holds that value already; the comparison
    // avoids doing so when they agree.
    if (auto* freeSwitch = findChild<QCheckBox*>(QStringLiteral("freeSwitch")); freeSwitch && freeSwitch->isChecked() != shown)
        freeSwitch->setChecked(shown);
    updateGeometry();
}

// The options page is computed rather than measured. At a width of 400 the buttons are (400 - 64)
// / 3 = 112 high, which gives 112 + 52 + 32 = 196, or 376 with the free list. A change to the
// page's margins or bar has to be carried over to these numbers.
int AddProfileModal::heightForWidth(int width) const {
    if (_pages->currentWidget() == _options) {
        // Fixed: the buttons, the bar and the gaps, and the free list while it shows.
        const int base = buttonSize(width) + 52 + 32;
        return base + (_free ? kFreeListHeight : 0);
    }
    QWidget* page = _pages->currentWidget();
    // The other pages are measured: by width where their layout wraps with it, otherwise by their
    // size hint.
    return page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
}

void AddProfileModal::resizeEvent(QResizeEvent* event) {
    ui::BottomSheet::resizeEvent(event);
    // The source buttons are as high as a third of the width the sheet was given.
    const int size = buttonSize(width());
    for (auto* button : _fixBtns->findChildren<FixBtn*>()) button->setFixedHeight(size);
}

void AddProfileModal::showEvent(QShowEvent* event) {
    ui::BottomSheet::showEvent(event);
    // A widget gets a show event each time it is shown again, so the flag limits the URL to the
    // first one.
    if (_shownOnce) return;
    _shownOnce = true;
    // The flag is already set here, so a URL skipped because of a running addition is not started
    // by a later show either.
    if (!_url || _loadingAtFirstBuild) return;
    // The timer is tied to the sheet, so closing and destroying it within the delay cancels the
    // start. `_url` is never reassigned after construction and was checked above, which makes the
    // dereference valid when the timer fires.
    QTimer::singleShot(kUrlDelay, this, [this] {
        startDetached(_container.notifier(addProfileNotifierProvider)->addClipboard(*_url));
    });
}

// The coroutine receives the container and finished strings but not the sheet, so it can carry on
// if the sheet is gone before a file is chosen.
void AddProfileModal::pickFile() {
    startDetached(addFromFile(&_container, text(_texts, u"common.file", QStringLiteral("File")),
                              text(_texts, u"pages.profiles.msg.add.failure", QStringLiteral("Failed to add profile"))));
}

}  // namespace zarvo
