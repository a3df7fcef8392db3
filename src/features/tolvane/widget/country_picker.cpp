#include "features/tolvane/widget/country_picker.h"

#include "core/state/one_shot.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/ip_country_flag.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace zarvo {

namespace {

constexpr int kCardShadow = 8;     // room around the landmark card for its shadow
constexpr int kPictureHeight = 135;  // the 16:9 frame of a 240-wide card
constexpr qreal kCardRadius = 12;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

QLabel* plainLabel(QWidget* parent, const QString& objectName, const QString& role, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    if (!role.isEmpty()) label->setProperty("role", role);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPixmap iconPixmap(const QString& name, const QColor& color, int size) {
    return ui::Icons::icon(name, color, size).pixmap(size, size);
}

// The card's own time to wait, on the container's clock.
QCoro::Task<> waitOn(state::Scheduler& scheduler, std::chrono::milliseconds delay) {
    state::OneShot<> due;
    scheduler.schedule(delay, [due] { due.set(); });
    co_await due;
}

}  // namespace

QColor pingColor(const QPalette& palette, int ms) {
    const auto scheme = ui::schemeOfPalette(palette);
    if (ms <= 0) return scheme.onSurfaceVariant;
    if (ms < 150) return scheme.dark ? QColor(0x76, 0xFF, 0x03) : QColor(0x38, 0x8E, 0x3C);
    if (ms < 400) return QColor(0xF5, 0x7C, 0x00);
    return scheme.error;
}

QPixmap landmarkPicture(const ZarvoCountry& country) {
    // Only the table's own codes name a file.
    static const QRegularExpression twoLetters(QStringLiteral("^[A-Z]{2}$"));
    if (!country.hasLandmark() || !twoLetters.match(country.code).hasMatch()) return {};
    const QString path = country.assetPath();
    QPixmap picture(QStringLiteral(":/") + path);
    if (!picture.isNull()) return picture;
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(path);
    if (QFileInfo(file).isFile()) picture.load(file);
    return picture;
}

// ---- landmark card ---------------------------------------------------------------------------------

LandmarkCard::LandmarkCard(const ZarvoCountry& country, QWidget* parent)
    : QWidget(parent), _country(country), _picture(landmarkPicture(country)) {
    setObjectName(QStringLiteral("landmarkCard"));
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(int(kLandmarkCardWidth) + 2 * kCardShadow);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardShadow + 12, kCardShadow + kPictureHeight + 10, kCardShadow + 12, kCardShadow + 12);
    column->setSpacing(2);
    _name = plainLabel(this, QStringLiteral("landmarkName"), QStringLiteral("bodyLargeStrong"), country.name);
    _caption = plainLabel(this, QStringLiteral("landmarkCaption"), QStringLiteral("hint"), country.landmark);
    _caption->setWordWrap(true);
    QFont small = _caption->font();
    small.setPixelSize(12);
    _caption->setFont(small);
    column->addWidget(_name);
    column->addWidget(_caption);
    adjustSize();
}

QString LandmarkCard::caption() const { return _caption->text(); }

void LandmarkCard::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kCardShadow, kCardShadow, -kCardShadow, -kCardShadow);
    // A soft shadow under the raised card.
    for (int i = kCardShadow; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 6));
        painter.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3).intersected(QRectF(rect())), kCardRadius + i, kCardRadius + i);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    painter.fillPath(shape, scheme.surfaceContainerHigh);
    painter.setClipPath(shape);
    const QRectF frame(card.left(), card.top(), card.width(), kPictureHeight);
    if (!_picture.isNull()) {
        // Filling the frame, cut to its proportions.
        const QSizeF scaled = QSizeF(_picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF source((scaled.width() - frame.width()) / 2 * _picture.width() / scaled.width(),
                            (scaled.height() - frame.height()) / 2 * _picture.height() / scaled.height(),
                            frame.width() * _picture.width() / scaled.width(), frame.height() * _picture.height() / scaled.height());
        painter.drawPixmap(frame, _picture, source);
    } else {
        painter.fillRect(frame, scheme.surfaceContainerHighest);
        painter.setLayoutDirection(Qt::LeftToRight);
        QFont emoji(QStringLiteral("Noto Color Emoji"));
        emoji.setPixelSize(48);
        painter.setFont(emoji);
        painter.setPen(scheme.onSurface);
        painter.drawText(frame, Qt::AlignCenter, _country.flagEmoji());
    }
}

// ---- landmark flag ---------------------------------------------------------------------------------

LandmarkFlag::LandmarkFlag(const ZarvoCountry& country, int size, QWidget* parent)
    : QWidget(parent), _country(country), _size(size), _hideTimer(new QTimer(this)), _pressTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("landmarkFlag"));
    setFixedSize(size, size);
    setAccessibleName(country.name);
    _hideTimer->setSingleShot(true);
    connect(_hideTimer, &QTimer::timeout, this, [this] { hideCard(); });
    _pressTimer->setSingleShot(true);
    _pressTimer->setInterval(kLongPress);
    connect(_pressTimer, &QTimer::timeout, this, [this] {
        _longPressed = true;
        showCard(kLongPressShow);
    });
}

LandmarkFlag::~LandmarkFlag() {
    // The card and the catcher belong to the window.
    delete _catcher;
    delete _card;
}

void LandmarkFlag::setCountry(const ZarvoCountry& country) {
    if (country == _country) return;
    hideCard();
    _country = country;
    setAccessibleName(country.name);
    update();
}

bool LandmarkFlag::hidePending() const { return _hideTimer->isActive(); }
int LandmarkFlag::hideInterval() const { return _hideTimer->interval(); }

void LandmarkFlag::showCard(std::optional<std::chrono::milliseconds> autoHide) {
    if (!_country.hasLandmark()) return;
    _hideTimer->stop();
    QWidget* host = window();
    if (!_card && host && host != this) {
        _card = new LandmarkCard(_country, host);
        placeCard();
        _card->show();
        _card->raise();
        if (const int duration = ui::Animations::ms(kFadeIn); duration > 0) {
            auto* fade = new QGraphicsOpacityEffect(_card);
            fade->setOpacity(0);
            _card->setGraphicsEffect(fade);
            auto* animation = new QVariantAnimation(_card);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setDuration(duration);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            connect(animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& t) { fade->setOpacity(t.toReal()); });
            // Faded in: drawn without the effect from then on.
            QPointer<LandmarkCard> card = _card;
            connect(animation, &QAbstractAnimation::finished, _card, [card] {
                if (card) card->setGraphicsEffect(nullptr);
            });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else if (_card) {
        placeCard();
    }
    if (autoHide) {
        // A tap anywhere hides a card shown by a long press.
        if (!_catcher && host && host != this) {
            _catcher = new QWidget(host);
            _catcher->setObjectName(QStringLiteral("landmarkCatcher"));
            _catcher->setGeometry(host->rect());
            _catcher->installEventFilter(this);
            _catcher->show();
            _catcher->raise();
            if (_card) _card->raise();
        }
        _hideTimer->start(*autoHide);
    }
}

void LandmarkFlag::hideCard() {
    _hideTimer->stop();
    if (_catcher) _catcher->deleteLater();
    _catcher = nullptr;
    if (_card) _card->deleteLater();
    _card = nullptr;
}

void LandmarkFlag::placeCard() {
    QWidget* host = _card ? _card->parentWidget() : nullptr;
    if (!host) return;
    const QRectF flag(mapTo(host, QPoint(0, 0)), QSizeF(size()));
    const LandmarkCardPlacement at = placeLandmarkCard(flag, QSizeF(host->size()), QMarginsF());
    const int inner = _card->height() - 2 * kCardShadow;
    const qreal top = at.above ? host->height() - at.edge - inner : at.edge;
    _card->move(qRound(at.left) - kCardShadow, qRound(top) - kCardShadow);
}

void LandmarkFlag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (showsGlobe()) {
        const int side = qRound(_size * 0.7);
        const QPixmap globe = iconPixmap(QStringLiteral("public"), palette().color(QPalette::WindowText), side);
        painter.drawPixmap(QRect((_size - side) / 2, (_size - side) / 2, side, side), globe);
        return;
    }
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, _size, _size));
    painter.setClipPath(circle);
    // Drawn a little larger than the circle, so that the square's rounded corners fall outside it.
    const int side = _size + 2;
    painter.drawPixmap(QRect(-1, -1, side, side), flagPixmap(_country.code, side, devicePixelRatioF()));
    painter.setClipping(false);
    painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.5, 0.5, _size - 1, _size - 1));
}

void LandmarkFlag::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showCard();
}

void LandmarkFlag::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A card of a long press stays its time.
    if (!_hideTimer->isActive()) hideCard();
}

void LandmarkFlag::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _longPressed = false;
    _pressTimer->start();
    event->accept();
}

void LandmarkFlag::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const bool shortPress = _pressTimer->isActive();
    _pressTimer->stop();
    event->accept();
    if (shortPress && !_longPressed && rect().contains(event->position().toPoint())) emit tapped();
}

void LandmarkFlag::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _pressTimer->stop();
    hideCard();
}

bool LandmarkFlag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _catcher && event->type() == QEvent::MouseButtonPress) {
        hideCard();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ping badge ------------------------------------------------------------------------------------

namespace {
constexpr qreal kBarWidth = 3;
constexpr qreal kBarGap = 1.5;
constexpr qreal kBarHeights[] = {7, 10, 13};
constexpr int kBarsWidth = 12;  // three bars and two gaps
}  // namespace

PingBadge::PingBadge(int ms, bool compact, QWidget* parent) : QWidget(parent), _ms(ms), _compact(compact) {
    setObjectName(QStringLiteral("pingBadge"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PingBadge::setDelay(int ms) {
    if (ms == _ms) return;
    _ms = ms;
    updateGeometry();
    update();
}

QFont PingBadge::textFont() const {
    QFont f = font();
    f.setPixelSize(_compact ? 11 : 12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize PingBadge::sizeHint() const {
    const QFontMetrics metrics(textFont());
    const int padX = _compact ? 6 : 8, padY = _compact ? 2 : 4;
    const int height = std::max(13, metrics.height()) + 2 * padY;
    return {padX + kBarsWidth + 4 + metrics.horizontalAdvance(text()) + padX, height};
}

void PingBadge::paintEvent(QPaintEvent*) {
    const QColor ink = color();
    QPainter painter(this);
    // Its text reads left to right in every language (a right-to-left app would turn "88 мс" round).
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ink, 0.12));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const int padX = _compact ? 6 : 8;
    const qreal baseline = height() / 2.0 + 13 / 2.0;
    const int bars = level();
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i < bars ? ink : withAlpha(ink, 0.25));
        const qreal h = kBarHeights[i];
        painter.drawRoundedRect(QRectF(padX + i * (kBarWidth + kBarGap), baseline - h, kBarWidth, h), 1, 1);
    }
    painter.setPen(ink);
    painter.setFont(textFont());
    painter.drawText(QRect(padX + kBarsWidth + 4, 0, width() - padX - kBarsWidth - 4, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void PingBadge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

// ---- AI chip ---------------------------------------------------------------------------------------

AiChip::AiChip(bool aiFriendly, QWidget* parent) : QWidget(parent), _friendly(!aiFriendly) {
    setObjectName(QStringLiteral("aiChip"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAiFriendly(aiFriendly);
}

void AiChip::setAiFriendly(bool aiFriendly) {
    if (aiFriendly == _friendly) return;
    _friendly = aiFriendly;
    setToolTip(aiFriendly ? QStringLiteral("ChatGPT и другие AI-сервисы доступны")
                          : QStringLiteral("AI-сервисы из этой страны не работают"));
    update();
}

QFont AiChip::textFont() const {
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

QSize AiChip::sizeHint() const {
    const QFontMetrics metrics(textFont());
    return {6 + 12 + 3 + metrics.horizontalAdvance(QStringLiteral("AI")) + 6, std::max(12, metrics.height()) + 4};
}

void AiChip::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    const QColor ink = _friendly ? scheme.primary : scheme.error;
    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(ink, 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const int iconTop = (height() - 12) / 2;
    painter.drawPixmap(6, iconTop, iconPixmap(_friendly ? QStringLiteral("auto_awesome") : QStringLiteral("block"), ink, 12));
    painter.setPen(ink);
    painter.setFont(textFont());
    painter.drawText(QRect(6 + 12 + 3, 0, width() - 6 - 12 - 3, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("AI"));
}

// ---- selectable tile -------------------------------------------------------------------------------

SelectableTile::SelectableTile(QWidget* leading, QWidget* parent) : QAbstractButton(parent), _leading(leading) {
    setObjectName(QStringLiteral("selectableTile"));
    setLayoutDirection(Qt::LeftToRight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
        if (auto* flag = qobject_cast<LandmarkFlag*>(leading)) connect(flag, &LandmarkFlag::tapped, this, &QAbstractButton::click);
        else leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* titleRow = _titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    _title = new ui::ElidedLabel(QString(), this);
    _title->setObjectName(QStringLiteral("tileTitle"));
    _title->setProperty("role", QStringLiteral("bodyLargeStrong"));
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(_title, 0);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    _subtitle = plainLabel(this, QStringLiteral("tileSubtitle"), QStringLiteral("hint"));
    _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = _subtitle->font();
    small.setPixelSize(13);
    _subtitle->setFont(small);
    column->addWidget(_subtitle);
    row->addLayout(column, 1);
    _badge = new PingBadge(0, false, this);
    _badge->hide();
    row->addWidget(_badge, 0, Qt::AlignVCenter);
    _mark = new QLabel(this);
    _mark->setObjectName(QStringLiteral("selectionMark"));
    row->addWidget(_mark, 0, Qt::AlignVCenter);
    for (QWidget* w : std::initializer_list<QWidget*>{_title, _subtitle, _badge, _mark})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintMark();
}

void SelectableTile::setTitle(const QString& title) {
    _title->setText(title);
    setAccessibleName(title);
}

QString SelectableTile::title() const { return _title->text(); }

void SelectableTile::setChip(QWidget* chip) {
    if (_chip == chip) return;
    delete _chip;
    _chip = chip;
    if (!chip) return;
    chip->setParent(this);
    _titleRow->insertWidget(1, chip, 0, Qt::AlignVCenter);
    chip->show();
}

void SelectableTile::setSubtitle(const QString& subtitle) {
    if (subtitle == _subtitleText) return;
    _subtitleText = subtitle;
    elideSubtitle();
}

void SelectableTile::setDelay(std::optional<int> ms) {
    if (ms) _badge->setDelay(*ms);
    _badge->setVisible(ms.has_value());
}

void SelectableTile::setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    paintMark();
    update();
}

void SelectableTile::paintMark() {
    ui::setLiveIcon(_mark, {_selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), {}, QPalette::WindowText,
                            24, ui::schemeColour(_selected ? &ui::ColorScheme::primary : &ui::ColorScheme::outline)});
}

// At most two lines at the label's width, the second cut with an ellipsis.
void SelectableTile::elideSubtitle() {
    const int width = _subtitle->width();
    if (width <= 20) {
        _subtitle->setText(_subtitleText);
        return;
    }
    const QFontMetrics metrics(_subtitle->font());
    QTextLayout lines(_subtitleText, _subtitle->font());
    lines.beginLayout();
    QStringList shown;
    while (true) {
        QTextLine line = lines.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (shown.size() == 1) {
            shown << metrics.elidedText(_subtitleText.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        shown << _subtitleText.mid(line.textStart(), line.textLength()).trimmed();
    }
    lines.endLayout();
    const QString text = shown.join(QLatin1Char('\n'));
    if (text != _subtitle->text()) {
        _subtitle->setText(text);
        updateGeometry();
    }
}

void SelectableTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The label gets its width from the layout on this pass; cut the text to it right after.
    QTimer::singleShot(0, this, [this] { elideSubtitle(); });
}

QSize SelectableTile::sizeHint() const {
    const QSize hint = layout()->sizeHint();
    return {hint.width(), std::max(64, hint.height())};
}

QSize SelectableTile::minimumSizeHint() const { return {120, std::max(64, layout()->minimumSize().height())}; }

void SelectableTile::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(scheme.primary, 2) : Qt::NoPen);
    QColor fill = _selected ? scheme.primaryContainer : scheme.surfaceContainer;
    if (isDown()) fill = fill.darker(scheme.dark ? 80 : 106);
    else if (underMouse()) fill = scheme.dark ? fill.lighter(112) : fill.darker(103);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

// ---- auto circle -----------------------------------------------------------------------------------

QLabel* autoCircle(int size, QWidget* parent) {
    const auto scheme = ui::schemeOfPalette(parent ? parent->palette() : QPalette());
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer);
        painter.drawEllipse(QRectF(0, 0, size, size));
        const int icon = size / 2;
        painter.drawPixmap((size - icon) / 2, (size - icon) / 2, iconPixmap(QStringLiteral("bolt"), scheme.onPrimaryContainer, icon));
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("autoCircle"));
    label->setFixedSize(size, size);
    label->setPixmap(pixmap);
    return label;
}

// ---- picker sheet ----------------------------------------------------------------------------------

namespace {

const QString kNotice = QStringLiteral(
    "ChatGPT и другие AI-сервисы смотрят на страну вашего адреса. Выберите одну страну — она сохранится и будет "
    "включаться при каждом подключении, адрес не будет «прыгать».");
const QString kFooterRunning = QStringLiteral(
    "Пинг измерен через VPN — так его видят сайты. Подсказка: подержите палец на флаге (или наведите мышь) — покажем, "
    "что там красивого.");
const QString kFooterDirect = QStringLiteral(
    "Пока не подключены, показываем отклик сервера напрямую. «Нет ответа» — адрес заблокирован у вашего провайдера, "
    "приложение при подключении обойдёт его. Подержите палец на флаге — покажем достопримечательность.");
const QString kNoServers = QStringLiteral(
    "Серверов пока нет — настройки ещё не загрузились. Проверьте интернет и попробуйте позже.");

// A tile that leaves the list; deleted later, as it may be the one whose tap changed the list.
void drop(QWidget* tile) {
    tile->hide();
    tile->deleteLater();
}

}  // namespace

CountryPickerSheet::CountryPickerSheet(state::Container& container, QWidget* parent)
    : ui::BottomSheet(true, parent), _container(container) {
    setObjectName(QStringLiteral("countryPickerSheet"));
    setLayoutDirection(Qt::LeftToRight);
    setMaximumWidth(kMaxWidth);
    const auto scheme = ui::schemeOfPalette(palette());
    QVBoxLayout* column = content();
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    column->addWidget(makeDragHandle(20));

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 4, 16, 8);
    header->addWidget(plainLabel(this, QStringLiteral("countryPickerTitle"), QStringLiteral("titleMediumStrong"),
                                 QStringLiteral("Страна подключения")),
                      1);
    _ping = new QPushButton(this);
    _ping->setObjectName(QStringLiteral("countryPingButton"));
    _ping->setProperty("role", QStringLiteral("tonal"));
    _ping->setToolTip(QStringLiteral("Проверить пинг"));
    _ping->setAccessibleName(QStringLiteral("Проверить пинг"));
    _ping->setIconSize(QSize(20, 20));
    ui::setLiveIcon(_ping, {QStringLiteral("network_check"), {}, QPalette::ButtonText, 20, ui::schemeColour(&ui::ColorScheme::onSecondaryContainer)});
    _pingSpinner = new ui::ProgressRing(16, _ping);
    _pingSpinner->setObjectName(QStringLiteral("countryPingSpinner"));
    _pingSpinner->hide();
    connect(_ping, &QPushButton::clicked, this, [this] { refreshPing(); });
    header->addWidget(_ping);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("countryPickerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    body->setProperty("role", QStringLiteral("sheetBody"));
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(16, 0, 16, 16);
    bodyBox->setSpacing(8);

    auto* notice = new QFrame(body);
    notice->setObjectName(QStringLiteral("countryNotice"));
    notice->setStyleSheet(QStringLiteral("QFrame#countryNotice { background: rgba(%1, %2, %3, 55%); border-radius: 12px; }")
                              .arg(scheme.primaryContainer.red())
                              .arg(scheme.primaryContainer.green())
                              .arg(scheme.primaryContainer.blue()));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->setSpacing(10);
    auto* sparkle = new QLabel(notice);
    ui::setLiveIcon(sparkle, {QStringLiteral("auto_awesome"), {}, QPalette::WindowText, 20, ui::schemeColour(&ui::ColorScheme::primary)});
    noticeRow->addWidget(sparkle, 0, Qt::AlignTop);
    auto* noticeText = plainLabel(notice, QStringLiteral("countryNoticeText"), QString(), kNotice);
    noticeText->setWordWrap(true);
    QFont noticeFont = noticeText->font();
    noticeFont.setPixelSize(13);
    noticeText->setFont(noticeFont);
    noticeRow->addWidget(noticeText, 1);
    bodyBox->addWidget(notice);

    _loading = new ui::ProgressRing(28, body);
    _loading->setObjectName(QStringLiteral("countryLoading"));
    bodyBox->addWidget(_loading, 0, Qt::AlignHCenter);
    _placeholder = plainLabel(body, QStringLiteral("countryPlaceholder"), QStringLiteral("hint"));
    _placeholder->setWordWrap(true);
    _placeholder->setAlignment(Qt::AlignCenter);
    bodyBox->addWidget(_placeholder);
    _list = new QVBoxLayout();
    _list->setSpacing(8);
    bodyBox->addLayout(_list);
    _footer = plainLabel(body, QStringLiteral("countryFooter"), QStringLiteral("hint"));
    _footer->setWordWrap(true);
    QFont footerFont = _footer->font();
    footerFont.setPixelSize(12);
    _footer->setFont(footerFont);
    bodyBox->addWidget(_footer);
    bodyBox->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    state::observe(this, container, zarvoCountryPref, [this](const auto&, const auto&) { present(); });
    state::observe(this, container, zarvoCountriesProvider, [this](const auto&, const auto&) { present(); });
    // Each opening measures once, without waiting.
    startDetached(container.read(zarvoCountryActionsProvider)->refreshPing());
}

std::vector<SelectableTile*> CountryPickerSheet::countryTiles() const {
    std::vector<SelectableTile*> out;
    for (const auto& [code, tile] : _tiles) out.push_back(tile);
    return out;
}

QString CountryPickerSheet::placeholderText() const { return _placeholder->isHidden() ? QString() : _placeholder->text(); }
bool CountryPickerSheet::loadingShown() const { return !_loading->isHidden(); }
QString CountryPickerSheet::footer() const { return _footer->isHidden() ? QString() : _footer->text(); }

void CountryPickerSheet::present() {
    const QString chosen = _container.read(zarvoCountryPref);
    const auto value = _container.read(zarvoCountriesProvider);
    const ZarvoCountriesState* state = value.isData() || value.isLoading() ? value.valueOrNull() : nullptr;
    _loading->setVisible(!state && value.isLoading());
    if (const auto* error = value.errorOrNull()) {
        _placeholder->setText(QStringLiteral("Не удалось получить список: ") + error->message);
    } else if (state && state->countries.empty()) {
        _placeholder->setText(kNoServers);
    } else {
        _placeholder->clear();
    }
    _placeholder->setVisible(!_placeholder->text().isEmpty());

    if (!state) {
        if (_autoTile) drop(_autoTile);
        _autoTile = nullptr;
        for (auto& [code, tile] : _tiles) drop(tile);
        _tiles.clear();
        _footer->hide();
        return;
    }

    if (!_autoTile) {
        _autoTile = new SelectableTile(autoCircle(48, this), this);
        _autoTile->setObjectName(QStringLiteral("countryTile.auto"));
        _autoTile->setTitle(QStringLiteral("Авто"));
        connect(_autoTile, &QAbstractButton::clicked, this,
                [this] { startDetached(_container.read(zarvoCountryActionsProvider)->choose(QString())); });
        _list->insertWidget(0, _autoTile);
    }
    const std::optional<ZarvoCountry> current =
        state->activeCode.isEmpty() ? std::nullopt : std::optional(ZarvoCountry::byCode(state->activeCode));
    _autoTile->setSubtitle(autoTileSubtitle(current));
    const int autoDelay = state->autoServer ? state->autoServer->delay : 0;
    _autoTile->setDelay(autoDelay >= 1 ? std::optional(autoDelay) : std::nullopt);
    _autoTile->setSelected(chosen.isEmpty());

    // The tiles are made again only when the list of countries changed.
    bool sameShape = _tiles.size() == state->countries.size();
    for (std::size_t i = 0; sameShape && i < _tiles.size(); ++i) sameShape = _tiles[i].first == state->countries[i].country.code;
    if (!sameShape) {
        for (auto& [code, tile] : _tiles) drop(tile);
        _tiles.clear();
        for (const ZarvoCountryStat& stat : state->countries) {
            const QString code = stat.country.code;
            auto* tile = new SelectableTile(new LandmarkFlag(stat.country, 48), this);
            tile->setObjectName(QStringLiteral("countryTile.") + code);
            tile->setTitle(stat.country.name);
            tile->setChip(new AiChip(stat.country.aiFriendly));
            connect(tile, &QAbstractButton::clicked, this,
                    [this, code] { startDetached(_container.read(zarvoCountryActionsProvider)->choose(code)); });
            _list->addWidget(tile);
            _tiles.emplace_back(code, tile);
        }
    }
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
        const ZarvoCountryStat& stat = state->countries[i];
        SelectableTile* tile = _tiles[i].second;
        tile->setSubtitle(countryTileSubtitle(stat));
        tile->setDelay(stat.bestDelay());
        tile->setSelected(chosen == stat.country.code);
    }
    _footer->setText(state->running ? kFooterRunning : kFooterDirect);
    _footer->show();
}

void CountryPickerSheet::refreshPing() {
    if (_busy) return;
    _busy = true;
    presentBusy();
    QPointer<CountryPickerSheet> self(this);
    startDetached([](QPointer<CountryPickerSheet> sheet, std::shared_ptr<ZarvoCountryActions> actions,
                     state::Scheduler& scheduler) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto refreshing = actions->refreshPing();
            co_await refreshing;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            auto tail = waitOn(scheduler, kBusyTail);
            co_await tail;
        }
        if (sheet) {
            sheet->_busy = false;
            sheet->presentBusy();
        }
        if (failure) std::rethrow_exception(failure);
    }(self, _container.read(zarvoCountryActionsProvider), _container.scheduler()));
}

void CountryPickerSheet::presentBusy() {
    _ping->setEnabled(!_busy);
    _pingSpinner->move((_ping->width() - _pingSpinner->width()) / 2, (_ping->height() - _pingSpinner->height()) / 2);
    _pingSpinner->setVisible(_busy);
    ui::setLiveIcon(_ping, {_busy ? QString() : QStringLiteral("network_check"), {}, QPalette::ButtonText, 20,
                            ui::schemeColour(&ui::ColorScheme::onSecondaryContainer)});
}

int CountryPickerSheet::preferredWidth(int available) const { return std::min(kMaxWidth, available); }

int CountryPickerSheet::maximumHeightIn(int available) const { return int(available * kMaxShare); }

QSize CountryPickerSheet::sizeHint() const {
    const int available = parentWidget() ? parentWidget()->height() : 800;
    return {kMaxWidth, int(available * _drag.share())};
}

bool CountryPickerSheet::eventFilter(QObject* watched, QEvent* event) {
    if (!ui::SheetDrag::isDragEvent(event)) return ui::BottomSheet::eventFilter(watched, event);
    if (_drag.follow(event, parentWidget() ? parentWidget()->height() : 0)) updateGeometry();
    return true;
}

QCoro::Task<> showCountryPicker(state::Container& container) {
    const auto key = container.read(ui::rootNavKeyProvider);
    auto shown = ui::showOnLayer(key ? key->layer : nullptr, new CountryPickerSheet(container));
    co_await shown;
}

// ---- settings tile ---------------------------------------------------------------------------------

CountrySettingsTile::CountrySettingsTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("countrySettingsTile"));
    setLeading(QStringLiteral("public"));
    _flag = new LandmarkFlag(ZarvoCountry{}, 28, this);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, _flag, 0, Qt::AlignVCenter);
    connect(_flag, &LandmarkFlag::tapped, this, &QAbstractButton::click);
    _chevron = new QLabel(this);
    _chevron->setObjectName(QStringLiteral("countryTileChevron"));
    _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The chevron points the way the page reads.
    ui::setLiveIcon(_chevron, {QStringLiteral("chevron_right"), QStringLiteral("chevron_left")});
    layout()->addWidget(_chevron);
    state::observe(this, container, zarvoCountryPref, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(showCountryPicker(_container)); });
    watchTexts();
}

void CountrySettingsTile::refresh() {
    const QString chosen = _container.read(zarvoCountryPref);
    setTitle(QStringLiteral("Страна подключения"));
    setSubtitle(countrySettingsSubtitle(chosen));
    if (!chosen.isEmpty()) _flag->setCountry(ZarvoCountry::byCode(chosen));
    _flag->setVisible(!chosen.isEmpty());
    leadingIcon()->setVisible(chosen.isEmpty());
}

void CountrySettingsTile::changeEvent(QEvent* event) {
    PrefTile::changeEvent(event);
    if (_chevron && event->type() == QEvent::LayoutDirectionChange) refresh();
}

}  // namespace zarvo
