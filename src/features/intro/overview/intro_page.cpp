/*
 * Builds the intro page and keeps its texts, links and Start button in step with the language, the
 * palette and the layout direction. New translations go through retranslate, which calls
 * renderLinks and renderStart; palette and direction changes call those two directly. The link
 * keys join the anchors in the text, the keyboard focus stops, the highlight map and the
 * addresses. The Start button floats over the scroll area outside any layout, so placeStart must
 * run whenever the button's content or the page's size changes.
 */
#include "features/intro/overview/intro_page.h"

#include "core/app_info/app_addresses.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/config_options.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/choice_preference_widget.h"
#include "features/common/widget/enable_analytics_pref_tile.h"
#include "features/common/widget/locale_pref_tile.h"
#include "features/intro/notifier/intro_completion.h"
#include "ui/assets.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/link_focus_stop.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo {

namespace {

// Limits the content column and, through resizeEvent, the logo.
constexpr int kMaxWidth = 620;

// These keys stand as the href of the links; linkAddress turns them into real addresses only when
// one is opened.
const QString kTerms = QStringLiteral("terms-and-conditions");
const QString kGithub = QStringLiteral("github");
const QString kLicense = QStringLiteral("license");


QLabel* linkLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Only the mouse works the links inside the label. The keyboard reaches them through the
    // LinkFocusStop widgets, so the label takes no focus itself.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    label->setCursor(Qt::PointingHandCursor);
    label->setProperty("role", QStringLiteral("bodyLarge"));
    return label;
}

}  // namespace

// The order is also the order in which the constructor creates the focus stops.
const QStringList& IntroPage::linkKeys() {
    static const QStringList keys{kTerms, kGithub, kLicense};
    return keys;
}

IntroPage::IntroPage(state::Container& container, AutoRegionSelection::Deps regionDeps, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("IntroPage"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("introScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are hidden, but the area still scrolls with the wheel and through
    // ensureWidgetVisible.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(_scroll);

    auto* holder = new QWidget(_scroll);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 16, 16, 0);
    _content = new QWidget(holder);
    _content->setObjectName(QStringLiteral("introContent"));
    _content->setMaximumWidth(kMaxWidth);
    centring->addStretch(1);
    // The stretch of 100 against 1 on each side gives the content nearly all the width until it
    // reaches its maximum; what is left is then shared by both sides, which centres it.
    centring->addWidget(_content, 100);
    centring->addStretch(1);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _logo = new QLabel(_content);
    _logo->setObjectName(QStringLiteral("introLogo"));
    _logo->setAlignment(Qt::AlignCenter);
    column->addWidget(_logo, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    _banner = new ui::ElidedLabel(QString(), _content);
    _banner->setObjectName(QStringLiteral("banner"));
    _banner->setProperty("role", QStringLiteral("titleMedium"));
    column->addWidget(_banner, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    column->addWidget(new LocalePrefTile(container, _content));
    ChoicePreferenceWidget<Region, QString>::Options region;
    region.titleKey = QStringLiteral("pages.settings.routing.generalOptions.region");
    region.icon = QStringLiteral("place");
    for (const Region r : EnumInfo<Region>::values) region.choices.append(r);
    region.presenter = [](const Region& r, const Translations& texts) {
        return present(r, [&texts](const QString& key) { return ui::textAt(texts, key, key); });
    };
    region.showFlag = true;
    auto* regionTile = new ChoicePreferenceWidget<Region, QString>(container, ConfigOptions::region, std::move(region), _content);
    regionTile->setObjectName(QStringLiteral("regionTile"));
    column->addWidget(regionTile);
    column->addWidget(new EnableAnalyticsPrefTile(container, _content));
    column->addSpacing(24);

    // The links' focus stops, in reading order (terms, source, licence), before the lines they open.
    for (const QString& key : linkKeys()) {
        // The first callback redraws the link as highlighted or plain, the second opens it. Each
        // copies the key, so neither depends on the loop variable.
        auto* stop = new ui::LinkFocusStop(
            key, [this, key](bool focused) { setHighlighted(key, focused); }, [this, key] { open(key); }, _content);
        column->addWidget(stop);
        _stops.insert(key, stop);
        _highlighted.insert(key, false);
    }
    _terms = linkLabel("termsLine", _content);
    // linkActivated hands over the href, which is the key itself.
    connect(_terms, &QLabel::linkActivated, this, [this](const QString& key) { open(key); });
    column->addWidget(_terms);
    column->addSpacing(8);
    // Holds two links, the source and the licence, so two focus stops point to this one line.
    _info = linkLabel("infoLine", _content);
    connect(_info, &QLabel::linkActivated, this, [this](const QString& key) { open(key); });
    column->addWidget(_info);
    // Room under the lines so that the Start button never covers them.
    column->addSpacing(88);
    // Takes up spare height on a tall page, so the rows stay together at the top.
    column->addStretch(1);
    _scroll->setWidget(holder);

    // A child of the page and not of the scrolled content, so it stays in place while the content
    // moves.
    _start = new QPushButton(this);
    _start->setObjectName(QStringLiteral("start"));
    _start->setProperty("role", QStringLiteral("fab"));
    _start->setCursor(Qt::PointingHandCursor);
    _start->setMinimumHeight(56);
    connect(_start, &QPushButton::clicked, this, [this] { startDetached(start()); });
    auto* startRow = new QHBoxLayout(_start);
    startRow->setContentsMargins(0, 0, 0, 0);
    _spinner = new ui::ProgressRing(24, _start);
    _spinner->setObjectName(QStringLiteral("startProgress"));
    startRow->addWidget(_spinner, 0, Qt::AlignCenter);
    _spinner->hide();
    // No texts are stored yet, so the button begins with the built-in "Start".
    renderStart();

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // Without a value the texts already on the page stay.
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });

    // The claim is per container, so another page made in the same one does not choose again and
    // overwrite the user's settings. The constructor does not wait for the result.
    if (AutoRegionSelection::claim(container)) startDetached(AutoRegionSelection::run(container, std::move(regionDeps)));
}

QUrl IntroPage::linkAddress(const QString& key) const {
    const AppAddresses addresses = _container.read(appAddressesProvider);
    if (key == kTerms) return addresses.terms;
    if (key == kGithub) return addresses.repository;
    if (key == kLicense) return addresses.license;
    // An unknown key gives an empty address, which open ignores.
    return {};
}

void IntroPage::open(const QString& key) {
    const QUrl address = linkAddress(key);
    if (address.isEmpty()) return;
    startDetached(UriUtils::tryLaunch(address));
}

// Returns early when nothing changes, which saves rebuilding both lines. When a link gains the
// highlight, the line that holds it is scrolled into view: the terms have their own, the other two
// share the info line.
void IntroPage::setHighlighted(const QString& key, bool on) {
    if (_highlighted.value(key) == on) return;
    _highlighted.insert(key, on);
    renderLinks();
    // Keep the focused line in view when the keyboard reaches it.
    if (on) _scroll->ensureWidgetVisible(key == kTerms ? _terms : _info);
}

void IntroPage::retranslate() {
    if (!_texts) return;
    // Runs over the widget tree first; the calls after it set the texts this page puts together
    // itself.
    ui::retranslateTree(this, *_texts);
    _banner->setText(_texts->intro().banner());
    renderLinks();
    renderStart();
}

void IntroPage::renderLinks() {
    if (!_texts) return;
    // Lightness runs from 0 to 255, so a window colour in the lower half counts as dark and picks
    // the link colour for it.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const auto html = [&](const RichText& text) {
        QString out;
        for (const RichSpan& span : text.spans()) {
            // Escaped because the label reads rich text: an ampersand or angle bracket in a
            // translation must show as itself.
            const QString escaped = span.text.toHtmlEscaped();
            if (!span.isLink()) {
                out += escaped;
                continue;
            }
            const QColor colour = ui::linkColour(_highlighted.value(span.link), dark);
            out += QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:none;\">%3</a>")
                       .arg(span.link.toHtmlEscaped(), colour.name(), escaped);
        }
        // The direction is written into the paragraph, so the order of words and punctuation
        // follows the page's layout.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        return QStringLiteral("<p dir=\"%1\" align=\"center\">%2</p>").arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"), out);
    };
    _terms->setText(html(_texts->intro().termsAndPolicyCaution(linkTo(kTerms))));
    _info->setText(html(_texts->intro().info(linkTo(kGithub), linkTo(kLicense))));
}

void IntroPage::renderStart() {
    if (_starting) {
        // Text and icon are cleared because the spinner sits in the middle of the same button.
        _start->setText(QString());
        _start->setIcon(QIcon());
        _spinner->show();
    } else {
        _spinner->hide();
        _start->setText(_texts ? _texts->common().start() : QStringLiteral("Start"));
        // The icon takes the button's own text colour (its style sheet's).
        _start->ensurePolished();
        _start->setIcon(ui::Icons::icon(QStringLiteral("rocket_launch"), _start->palette().color(QPalette::ButtonText), 20));
    }
    // A new text or icon changes the size hint, so the button is measured and placed again.
    placeStart();
}

void IntroPage::placeStart() {
    // At least 120 wide: a hint of 90 gives 106 and is raised to 120, a hint of 130 gives 146.
    const QSize size(std::max(_start->sizeHint().width() + 16, 120), 56);
    _start->resize(size);
    // Keeps to the trailing edge: on an 800-pixel page a 120-pixel button starts at 664, or at 16
    // in a right-to-left layout.
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
    // Height and margin cover the lowest 72 pixels, less than the 88 left free at the end of the
    // column.
    _start->move(x, height() - size.height() - 16);
    _start->raise();
}

void IntroPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int available = std::max(0, width() - 32);
    // 40 % of the width inside the two 16-pixel margins: a 400-pixel page gives 147. From 652
    // pixels on it stays at 248.
    const int side = int(0.4 * std::min(available, kMaxWidth));
    // The vector logo is rendered again only when its side changes, not at every resize step.
    if (side != _logoSide && side > 0) {
        _logoSide = side;
        _logo->setFixedSize(side, side);
        _logo->setPixmap(ui::Assets::images::logo.svg(side, side));
    }
    placeStart();
}

void IntroPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange) {
        renderLinks();
        // The event can come before the constructor has made the button. renderLinks has its own
        // guard, on _texts.
        if (_start) renderStart();
    }
}

QCoro::Task<> IntroPage::start() {
    // Drops further clicks while the first is at work. The flag is set before anything can suspend
    // and is not cleared here, so the spinner stays on afterwards.
    if (_starting) co_return;
    _starting = true;
    renderStart();
    auto completing = completeIntro(_container);
    // Nothing after the wait touches the page, which may be on its way out once the intro is
    // stored as completed.
    co_await completing;
}

}  // namespace zarvo
