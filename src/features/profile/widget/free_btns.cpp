/*
 * Builds the grid of free profiles and keeps it in step with the state container. A change of the
 * translations, the locale, the full list or the list filtered by region ends in render(), which
 * reads both lists afresh and picks one page of the stack: spinner, message or grid. For the grid
 * it makes new buttons and leaves their cells to placeButtons(), which also runs when the widget
 * or its window is resized. A tap on a button hands its entry to addFreeProfile as a detached
 * task.
 */
#include "features/profile/widget/free_btns.h"

#include "core/localization/app_locale.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/config_options.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/custom_text_scroll.h"
#include "features/profile/notifier/free_profiles_notifier.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zarvo {

namespace {

constexpr int kSpacing = 8;
constexpr int kMargin = 16;

// `feature` is matched against the profile's neededFeatures. The label is a function rather than a
// text, so it is read from the translations at hand when a button is built.
struct FeatureBadge {
    const char* feature;
    QString (*label)(const Translations&);
    const char* icon;
};

// The order here is the order of the badges on a button. A needed feature without a row in this
// table gets no badge.
const FeatureBadge kBadges[] = {
    {"warp_over_proxies", [](const Translations& t) { return t.common().warp(); }, "add_moderator"},
    {"psiphon_over_proxies", [](const Translations& t) { return t.common().psiphon(); }, "add_moderator"},
    {"fragment", [](const Translations& t) { return t.common().fragment(); }, "content_cut"},
};

// One badge: a 12-pixel icon, a 4-pixel gap and the label, in the primary colour.
QWidget* feature(const QString& label, const QString& icon, QWidget* parent) {
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("feature"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The icon font's glyph as text, so that it takes the primary colour of the theme of the moment.
    auto* glyph = new QLabel(icon, badge);
    glyph->setObjectName(QStringLiteral("featureGlyph"));  // the icon font in the primary colour, by the app's style sheet
    glyph->setTextFormat(Qt::PlainText);
    row->addWidget(glyph);
    auto* text = new QLabel(label, badge);
    text->setTextFormat(Qt::PlainText);
    text->setProperty("role", QStringLiteral("primarySmall"));
    row->addWidget(text);
    return badge;
}

}  // namespace

FreeBtn::FreeBtn(const FreeProfile& profile, const QString& languageCode, const Translations* texts, std::function<void()> onTap,
                 QWidget* parent)
    : QFrame(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("freeBtn"));
    setProperty("role", QStringLiteral("outlinedBox"));
    setFixedHeight(kHeight);
    // A plain frame takes no focus by default; without this, keyPressEvent would not be reached by
    // Tab or after a click.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QString& title = profile.title.in(languageCode);
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    // The label may cut the title short, so the tooltip and the accessible name carry it whole.
    auto* name = new ui::ElidedLabel(title, this);
    name->setObjectName(QStringLiteral("freeTitle"));
    name->setProperty("role", QStringLiteral("titleMediumStrong"));
    name->setToolTip(title);
    top->addWidget(name, 1, Qt::AlignTop);
    // Without translations the badges are left out; render() builds the buttons again once the
    // texts arrive.
    if (profile.neededFeatures && texts) {
        auto* badges = new QVBoxLayout();
        badges->setSpacing(0);
        for (const auto& badge : kBadges) {
            if (profile.neededFeatures->contains(QLatin1String(badge.feature)))
                badges->addWidget(feature(badge.label(*texts), QString::fromLatin1(badge.icon), this));
        }
        top->addLayout(badges);
    }
    column->addLayout(top, 1);
    auto* tags = new CustomTextScroll(profile.tags.in(languageCode).join(QStringLiteral(" · ")), this);
    tags->setObjectName(QStringLiteral("freeTags"));
    column->addWidget(tags);
}

// Qt sends the release to the widget that was pressed, even when the pointer has left it. The
// check against rect() therefore lets the user cancel a tap by dragging off the box.
void FreeBtn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
        _onTap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Keys that do not tap go to the base class, so that Tab and the shortcuts of the parents keep
// working.
void FreeBtn::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select) && _onTap) {
        _onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

FreeBtns::FreeBtns(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("freeBtns"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _body = new QStackedWidget(this);
    column->addWidget(_body);

    // The first page added to a QStackedWidget is its current one, so the spinner shows until
    // render() picks another.
    _spinner = new QWidget(_body);
    auto* spinnerColumn = new QVBoxLayout(_spinner);
    auto* bar = new QProgressBar(_spinner);
    // An empty range turns the bar into a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 4);
    spinnerColumn->addWidget(bar, 0, Qt::AlignCenter);
    _body->addWidget(_spinner);

    _message = new QLabel(_body);
    _message->setObjectName(QStringLiteral("freeMessage"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _body->addWidget(_message);

    _scroll = new QScrollArea(_body);
    _scroll->setObjectName(QStringLiteral("freeGrid"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // Both bars are hidden, but the wheel still scrolls the list vertically.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid = new QWidget(_scroll);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(kMargin, kMargin, kMargin, 0);
    _gridLayout->setSpacing(kSpacing);
    // Keeps a short list at the top instead of spreading its rows over the height of the page.
    _gridLayout->setAlignment(Qt::AlignTop);
    _scroll->setWidget(_grid);
    _body->addWidget(_scroll);

    // The width that decides the columns is the window's.
    if (QWidget* top = window(); top && top != this) top->installEventFilter(this);

    // A state without a value is skipped, so the last texts stay in use while others load or when
    // loading fails.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        render();
    });
    // Titles and tags are chosen by language when a button is built, so a new locale needs new
    // buttons.
    state::observe(this, container, localePreferencesProvider, [this](const auto&, AppLocale locale) {
        _language = appLocaleName(locale);
        render();
    });
    state::observe(this, container, freeProfilesNotifierProvider, [this](const auto&, const auto&) { render(); });
    state::observe(this, container, freeProfilesFilteredByRegionProvider, [this](const auto&, const auto&) { render(); });
}

// The label keeps its last text after another page takes over, hence the check of the current
// page.
QString FreeBtns::message() const { return _body->currentWidget() == _message ? _message->text() : QString(); }

// Judged by the window's width, not by this widget's. A window of 456 pixels gives one column and
// one of 457 gives two, but a single button has the full width in either case.
int FreeBtns::wantedColumns() const {
    const QWidget* top = window();
    return top->width() > kTwoColumnsAbove && _buttons.size() > 1 ? 2 : 1;
}

// An error in either list goes before a value in the other, and the spinner stays until both have
// values. The filtered list only decides whether there is anything for the region; the grid itself
// is made from the full list.
void FreeBtns::render() {
    const auto all = _container.read(freeProfilesNotifierProvider);
    const auto filtered = _container.read(freeProfilesFilteredByRegionProvider);
    const auto say = [this](const QString& text) {
        _message->setText(text);
        _body->setCurrentWidget(_message);
    };
    if (filtered.hasError() || all.hasError()) {
        say(_texts ? _texts->pages().profiles().failedToLoad() : QStringLiteral("Failed to load"));
        return;
    }
    const auto* matching = filtered.valueOrNull();
    const auto* everything = all.valueOrNull();
    if (!matching || !everything) {
        _body->setCurrentWidget(_spinner);
        return;
    }
    if (matching->empty()) {
        // Leaves the page as it is; the observer of the translations renders again when they come.
        if (!_texts) return;
        const Region region = _container.read(ConfigOptions::region);
        say(everything->empty() ? _texts->pages().profiles().freeSubNotFound()
                                : _texts->pages().profiles().freeSubNotFoundForRegion(EnumInfo<Region>::name(region)));
        return;
    }
    // Deleting a widget also takes it out of its layout. The vector must be emptied with it, as
    // placeButtons() goes through its pointers.
    for (FreeBtn* button : _buttons) delete button;
    _buttons.clear();
    state::Container* container = &_container;
    // The callback holds copies of the entry and the language, since the loop's reference does not
    // outlive render(). The container is held by pointer and must outlive the buttons.
    for (const FreeProfile& profile : *everything) {
        const QString language = _language;
        _buttons.push_back(new FreeBtn(profile, _language, _texts.get(),
                                       [container, profile, language] { startDetached(addFreeProfile(container, profile, language)); },
                                       _grid));
    }
    // wantedColumns() gives 1 or 2, so 0 never matches and placeButtons() has to place the new
    // buttons even when the column count is unchanged.
    _columns = 0;
    placeButtons();
    _body->setCurrentWidget(_scroll);
}

// Returns at once while the column count stays the same, which keeps the many calls during a
// resize cheap. Otherwise all buttons are taken out and put back row by row: with two columns,
// button 3 goes to row 1, column 1.
void FreeBtns::placeButtons() {
    const int columns = wantedColumns();
    if (columns == _columns) return;
    _columns = columns;
    for (FreeBtn* button : _buttons) _gridLayout->removeWidget(button);
    // The unused second column gets stretch 0, or it would keep half the width after a change from
    // two columns to one.
    for (int c = 0; c < 2; ++c) _gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
    for (std::size_t i = 0; i < _buttons.size(); ++i)
        _gridLayout->addWidget(_buttons[i], int(i) / columns, int(i) % columns);
}

void FreeBtns::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

// The window can change its width without a resize of this widget, so its resizes are watched too.
// The event is only looked at and still reaches the window.
bool FreeBtns::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) placeButtons();
    return QWidget::eventFilter(watched, event);
}

}  // namespace zarvo
