/*
 * Builds a card for one profile out of child widgets and keeps it in step with the profile record,
 * the translations and the state of a running update. The constructor creates the widgets and
 * registers the observers; after that, changes of record, texts, update state or palette go
 * through render(), which writes the current values into the existing widgets. Painting is split:
 * the tile draws the card, the content button its hover, press and focus marks, and the name and
 * the bar draw themselves. Taps either start a detached update or open the list of profiles.
 */
#include "features/profile/widget/main_profile_tile.h"

#include "core/dialog/app_sheets.h"
#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "core/theme/app_theme.h"
#include "core/theme/breakpoint.h"
#include "features/profile/model/subscription_figures.h"
#include "features/profile/notifier/update_profile_notifier.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"
#include "utils/detached_task.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarvo {

namespace {
constexpr int kRadius = 16;
constexpr int kActionsWidth = 48;
constexpr int kArrowSize = 24;

ui::ColorScheme schemeOf(const QPalette& palette) {
    // Light text on the page means the dark scheme.
    return ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), palette.color(QPalette::WindowText).lightness() > 128);
}

// The pointer leads into the given profile, so it holds only while that record is alive and
// unchanged. It is null for a profile that is not remote and for a remote one without subscription
// data, which render() takes as the sign to hide the figures.
const SubscriptionInfo* figuresOf(const ProfileEntity& profile) {
    const auto* remote = profile.asRemote();
    return remote && remote->subInfo ? &*remote->subInfo : nullptr;
}
}  // namespace

// The profile's name on at most two lines, the second cut with an ellipsis.
class TwoLineName final : public QWidget {
public:
    // This class and TrafficBar stay outside the unnamed namespace because the header declares
    // pointers to them as classes of zarvo; inside it they would be different types.
    explicit TwoLineName(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("profileName"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        setFont(bold);
    }
    void setText(const QString& text) {
        _text = text;
        updateGeometry();
        update();
    }
    QString text() const { return _text; }
    bool hasHeightForWidth() const override { return true; }
    // The height comes from the same line breaking that paintEvent() uses, so the space reserved
    // and the lines drawn agree: two lines of 20 pixels give 40.
    int heightForWidth(int width) const override { return int(lines(width).size()) * fontMetrics().height(); }
    QSize sizeHint() const override { return {120, heightForWidth(width() > 0 ? width() : 240)}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const auto shown = lines(width());
        const int line = fontMetrics().height();
        for (int i = 0; i < shown.size(); ++i)
            p.drawText(QRect(0, i * line, width(), line), int(Qt::AlignVCenter | Qt::AlignLeading), shown[i]);
    }

private:
    QStringList lines(int width) const {
        // Without a width or a text there is nothing to break, yet one entry is returned, so the
        // widget keeps the height of one line.
        if (width <= 0 || _text.isEmpty()) return {_text};
        QTextLayout layout(_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList out;
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (out.size() == 1) {  // the second line takes the rest, elided
                // Everything from the start of the second line is taken, not just what the layout
                // would fit into it, so that elidedText() can tell whether the rest is too long. A
                // name needing three lines thus ends in an ellipsis on the second.
                out << fontMetrics().elidedText(_text.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            out << _text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }
    QString _text;
};

// The used share of the subscription: 6 high, fully rounded.
class TrafficBar final : public QWidget {
public:
    explicit TrafficBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("remainingTrafficIndicator"));
        setFixedHeight(6);
    }
    void setRatio(double ratio) {
        // A ratio above 1 draws a full bar, not one wider than the track: 1.3 becomes 1.
        _ratio = std::clamp(ratio, 0.0, 1.0);
        update();
    }
    double ratio() const { return _ratio; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto scheme = schemeOf(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 3, 3);
        p.fillPath(track, scheme.secondaryContainer);
        if (_ratio <= 0) return;
        QRectF filled(rect());
        filled.setWidth(width() * _ratio);
        // The fill grows from the start side: at 0.25 of a 200 pixel bar it covers 0 to 50, or 150
        // to 200 when the layout runs right to left.
        if (layoutDirection() == Qt::RightToLeft) filled.moveRight(width());
        QPainterPath used;
        used.addRoundedRect(filled, 3, 3);
        p.fillPath(used, scheme.primary);
    }

private:
    double _ratio = 0;
};

namespace {
// The content area: one button around the name and the figures.
class TileContent final : public QAbstractButton {
public:
    explicit TileContent(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("profileTileContent"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Requests a repaint when the pointer enters or leaves, which paintEvent() relies on
        // because it reads underMouse().
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // The name's height depends on its width, so the question is passed on to the layout, margins
    // included. This lets a name that wraps onto a second line make the tile taller.
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto scheme = schemeOf(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = scheme.onSurface;
        if (isDown()) p.fillRect(rect(), ui::withAlpha(ink, 30));
        else if (underMouse()) p.fillRect(rect(), ui::withAlpha(ink, 14));
        if (hasFocus()) {
            p.setPen(QPen(scheme.primary, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }
};
}  // namespace

MainProfileTile::MainProfileTile(state::Container& container, ProfileEntity profile, Options options, QWidget* parent)
    : QFrame(parent), _container(container), _profile(std::move(profile)), _options(std::move(options)) {
    setObjectName(QStringLiteral("mainProfileTile"));
    setMinimumHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    // The button and the divider are made here or not at all, and the observer is tied to this id.
    // A record given to setProfile() later therefore has to be of the same profile and kind.
    if (const auto* remote = _profile.asRemote()) {
        _update = new QToolButton(this);
        _update->setObjectName(QStringLiteral("profileUpdateButton"));
        _update->setAutoRaise(true);
        _update->setFixedWidth(kActionsWidth);
        _update->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        _update->setIconSize(QSize(24, 24));
        connect(_update, &QToolButton::clicked, this, [this] { updateTapped(); });
        row->addWidget(_update);
        _divider = new QWidget(this);
        _divider->setFixedWidth(1);
        _divider->setObjectName(QStringLiteral("profileTileDivider"));
        row->addWidget(_divider);
        state::observe(this, container, updateProfileNotifierProvider(remote->id), [this](const auto&, const auto&) { render(); },
                       false);
    }

    _content = new TileContent(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(0);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(4);
    _name = new TwoLineName(_content);
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameRow->addWidget(_name, 1);
    _arrow = new QLabel(_content);
    _arrow->setFixedSize(kArrowSize, kArrowSize);
    nameRow->addWidget(_arrow, 0, Qt::AlignVCenter);
    // This stretch and the one at the end share the spare height, which keeps the name and figures
    // centred when the tile is taller than they need.
    column->addStretch(1);
    column->addLayout(nameRow);
    _bar = new TrafficBar(_content);
    _figures = new QWidget(_content);
    auto* figures = new QHBoxLayout(_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    _traffic = new QLabel(_figures);
    _traffic->setObjectName(QStringLiteral("profileTraffic"));
    _traffic->setTextFormat(Qt::PlainText);
    _traffic->setProperty("role", QStringLiteral("bodySmall"));
    // Used size first, in every language.
    _traffic->setLayoutDirection(Qt::LeftToRight);
    _remaining = new QLabel(_figures);
    _remaining->setObjectName(QStringLiteral("profileRemaining"));
    _remaining->setTextFormat(Qt::PlainText);
    _remaining->setProperty("role", QStringLiteral("bodySmall"));
    figures->addWidget(_traffic);
    figures->addStretch(1);
    figures->addWidget(_remaining);
    column->addSpacing(4);
    column->addWidget(_bar);
    column->addSpacing(4);
    column->addWidget(_figures);
    column->addSpacing(4);
    column->addStretch(1);
    // Mouse events over these children fall through to the content button, as they do for the
    // name, so that clicks on them reach it.
    for (QWidget* child : {static_cast<QWidget*>(_arrow), static_cast<QWidget*>(_bar), _figures})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_content, 1);
    connect(_content, &QAbstractButton::clicked, this, [this] { contentTapped(); });
    // The content is read first, then the update button.
    if (_update) setTabOrder(_content, _update);

    // Registered after the widgets exist, because render() uses the name, arrow, bar and labels
    // without checking them. While the translations have no value, the texts received before are
    // kept.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) _texts = next.requireValue();
        render();
    });
}

void MainProfileTile::setProfile(ProfileEntity profile) {
    _profile = std::move(profile);
    render();
}

// isHidden() tells whether the row itself was hidden, while isVisible() would also be false as
// long as the window is not shown.
QString MainProfileTile::trafficText() const { return _figures->isHidden() ? QString() : _traffic->text(); }

QString MainProfileTile::remainingText() const { return _figures->isHidden() ? QString() : _remaining->text(); }

// Palette changes can arrive while the constructor is still running. _remaining is the last one
// created of the widgets render() uses unchecked, so testing it shows that the others are there.
void MainProfileTile::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A live theme change: the arrow, the divider and the update icon take the new scheme.
    if (event->type() == QEvent::PaletteChange && _remaining) render();
}

void MainProfileTile::render() {
    const auto scheme = schemeOf(palette());
    _name->setText(_profile.name());
    _arrow->setPixmap(ui::Icons::icon(QStringLiteral("arrow_drop_down"), scheme.onSurface, kArrowSize).pixmap(kArrowSize));
    if (_divider) {
        // The divider keeps its 1 pixel of width for an inactive profile and just loses its fill,
        // so the content does not shift when the profile becomes active.
        _divider->setAutoFillBackground(_profile.active());
        QPalette dividerPalette = _divider->palette();
        dividerPalette.setColor(QPalette::Window, scheme.outline);
        _divider->setPalette(dividerPalette);
    }
    if (_update) {
        const bool updating = _container.read(updateProfileNotifierProvider(_profile.id())).isLoading();
        _update->setIcon(ui::Icons::icon(QStringLiteral("update"), scheme.onSurfaceVariant, 24));
        _update->setEnabled(!updating);
        if (_texts) _update->setToolTip(_texts->pages().profiles().update());
        _update->setAccessibleName(_update->toolTip());
    }
    if (_texts) {
        _content->setAccessibleName(_texts->pages().profiles().viewAllProfiles());
        _name->setAccessibleName(_texts->pages().profiles().activeProfileName(_profile.name()));
    }
    const SubscriptionInfo* info = figuresOf(_profile);
    _bar->setVisible(info != nullptr);
    _figures->setVisible(info != nullptr);
    if (info) {
        _bar->setRatio(info->ratio());
        if (_texts) {
            const auto figures = subscriptionFigures(*info, *_texts, _options.now ? _options.now() : QDateTime::currentDateTime());
            _traffic->setText(figures.traffic);
            _traffic->setAccessibleName(figures.trafficLabel);
            _remaining->setText(figures.remaining);
            _remaining->setProperty("tone", figures.remainingIsError ? QStringLiteral("error") : QString());
            // A style sheet is not applied again when a dynamic property changes, so the label is
            // unpolished and polished for a rule on "tone" to take effect.
            _remaining->style()->unpolish(_remaining);
            _remaining->style()->polish(_remaining);
        }
    }
    update();
}

void MainProfileTile::updateTapped() {
    const auto* remote = _profile.asRemote();
    if (!remote) return;
    auto holder = _container.notifier(updateProfileNotifierProvider(remote->id));
    // Checked apart from the button's disabled state, which changes only when render() runs, so
    // that a tap does not start a second update while one is loading.
    if (_container.read(updateProfileNotifierProvider(remote->id)).isLoading()) return;
    startDetached(holder->updateProfile(*remote));
}

void MainProfileTile::contentTapped() {
    const auto mobile = _container.read(isMobileBreakpointProvider);
    // An unknown size class counts as not mobile and takes the route callback; when that is unset,
    // the tap does nothing.
    if (mobile.value_or(false)) {
        startDetached(_container.read(appSheetsProvider)->showProfilesOverview());
        return;
    }
    if (_options.goProfiles) _options.goProfiles();
}

void MainProfileTile::paintEvent(QPaintEvent*) {
    // The active profile's card: flat, outlined; any other: raised, no outline.
    const auto scheme = schemeOf(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    if (_profile.active()) {
        p.fillPath(shape, scheme.surface);
        p.setPen(QPen(scheme.outline, 1));
        p.drawPath(shape);
    } else {
        // The shadow is the same shape one pixel lower and is painted first, so that the surface
        // covers it except along the lower edge. It is more opaque in a dark scheme, 90 against 28
        // out of 255.
        p.fillPath(shape.translated(0, 1), ui::withAlpha(scheme.shadow, scheme.dark ? 90 : 28));
        p.fillPath(shape, scheme.surfaceContainerLow);
    }
}

}  // namespace zarvo
