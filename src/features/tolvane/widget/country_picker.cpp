/*
 * Builds a bottom sheet with a fixed header over a scrolling list: one automatic tile, then a tile
 * for each country. Data flows one way: a tapped tile asks the country actions to choose, the
 * providers change, and present brings the tiles into line with them, so a tap never marks a tile
 * by itself. The ping button runs apart from that, with _busy guarding against a second run and
 * driving the spinner. The sheet's height follows the drag's share through sizeHint.
 */
#include "features/tolvane/widget/country_picker.h"

#include "core/state/sleep.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/ip_country_flag.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "features/tolvane/widget/ai_chip.h"
#include "features/tolvane/widget/auto_circle.h"
#include "features/tolvane/widget/country_view_parts.h"
#include "features/tolvane/widget/landmark_flag.h"
#include "features/tolvane/widget/selectable_tile.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo {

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
    // deleteLater waits for the event loop, so the tile is hidden at once; otherwise it would show
    // beside its replacements until then.
    tile->hide();
    tile->deleteLater();
}

}  // namespace

// Widgets come first and the observers last, since present works on the labels, the ring and the
// list layout made here.
CountryPickerSheet::CountryPickerSheet(state::Container& container, QWidget* parent)
    : ui::BottomSheet(true, parent), _container(container) {
    setObjectName(QStringLiteral("countryPickerSheet"));
    setLayoutDirection(Qt::LeftToRight);
    setMaximumWidth(kMaxWidth);
    QVBoxLayout* column = content();
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    column->addWidget(makeDragHandle(20));

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 4, 16, 8);
    header->addWidget(country_views::plainLabel(this, QStringLiteral("countryPickerTitle"), QStringLiteral("titleMediumStrong"),
                                 QStringLiteral("Страна подключения")),
                      1);
    _ping = new QPushButton(this);
    _ping->setObjectName(QStringLiteral("countryPingButton"));
    _ping->setProperty("role", QStringLiteral("tonal"));
    _ping->setToolTip(QStringLiteral("Проверить пинг"));
    _ping->setAccessibleName(QStringLiteral("Проверить пинг"));
    _ping->setIconSize(QSize(20, 20));
    ui::setLiveIcon(_ping, {QStringLiteral("network_check"), {}, QPalette::ButtonText, 20, ui::schemeColour(&ui::ColorScheme::onSecondaryContainer)});
    // The ring is a child of the button but in no layout, so presentBusy positions it by hand.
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
    // The body is resized to the viewport's width, so long texts wrap instead of scrolling
    // sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    body->setProperty("role", QStringLiteral("sheetBody"));
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(16, 0, 16, 16);
    bodyBox->setSpacing(8);

    auto* notice = new QFrame(body);
    notice->setObjectName(QStringLiteral("countryNotice"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->setSpacing(10);
    auto* sparkle = new QLabel(notice);
    ui::setLiveIcon(sparkle, {QStringLiteral("auto_awesome"), {}, QPalette::WindowText, 20, ui::schemeColour(&ui::ColorScheme::primary)});
    noticeRow->addWidget(sparkle, 0, Qt::AlignTop);
    auto* noticeText = country_views::plainLabel(notice, QStringLiteral("countryNoticeText"), QString(), kNotice);
    noticeText->setWordWrap(true);
    QFont noticeFont = noticeText->font();
    noticeFont.setPixelSize(13);
    noticeText->setFont(noticeFont);
    noticeRow->addWidget(noticeText, 1);
    bodyBox->addWidget(notice);

    _loading = new ui::ProgressRing(28, body);
    _loading->setObjectName(QStringLiteral("countryLoading"));
    bodyBox->addWidget(_loading, 0, Qt::AlignHCenter);
    _placeholder = country_views::plainLabel(body, QStringLiteral("countryPlaceholder"), QStringLiteral("hint"));
    _placeholder->setWordWrap(true);
    _placeholder->setAlignment(Qt::AlignCenter);
    bodyBox->addWidget(_placeholder);
    _list = new QVBoxLayout();
    _list->setSpacing(8);
    bodyBox->addLayout(_list);
    _footer = country_views::plainLabel(body, QStringLiteral("countryFooter"), QStringLiteral("hint"));
    _footer->setWordWrap(true);
    QFont footerFont = _footer->font();
    footerFont.setPixelSize(12);
    _footer->setFont(footerFont);
    bodyBox->addWidget(_footer);
    // The stretch keeps the content at the top when it is shorter than the viewport.
    bodyBox->addStretch(1);
    scroll->setWidget(body);
    // The scroll area takes the remaining height, so the handle and the header stay in place while
    // the list scrolls.
    column->addWidget(scroll, 1);

    state::observe(this, container, zarvoCountryPref, [this](const auto&, const auto&) { present(); });
    state::observe(this, container, zarvoCountriesProvider, [this](const auto&, const auto&) { present(); });
    // Each opening measures once, without waiting.
    startDetached(container.read(zarvoCountryActionsProvider)->refreshPing());
}

// Country tiles in list order; the automatic tile is held apart in _autoTile and is not among
// them.
std::vector<SelectableTile*> CountryPickerSheet::countryTiles() const {
    std::vector<SelectableTile*> out;
    for (const auto& [code, tile] : _tiles) out.push_back(tile);
    return out;
}

QString CountryPickerSheet::placeholderText() const { return _placeholder->isHidden() ? QString() : _placeholder->text(); }
bool CountryPickerSheet::loadingShown() const { return !_loading->isHidden(); }
QString CountryPickerSheet::footer() const { return _footer->isHidden() ? QString() : _footer->text(); }

// Brings the whole sheet into line with the two providers. It can run any number of times:
// existing tiles are updated in place, and new ones are made only when none fit.
void CountryPickerSheet::present() {
    const QString chosen = _container.read(zarvoCountryPref);
    const auto value = _container.read(zarvoCountriesProvider);
    // A previous value is used while loading, so the list stays during a reload. After a failure
    // it is ignored: state is null and the error text replaces the tiles.
    const ZarvoCountriesState* state = value.isData() || value.isLoading() ? value.valueOrNull() : nullptr;
    // The ring is for a load with nothing to show yet; a reload over a previous value leaves it
    // hidden.
    _loading->setVisible(!state && value.isLoading());
    if (const auto* error = value.errorOrNull()) {
        _placeholder->setText(QStringLiteral("Не удалось получить список: ") + error->message);
    } else if (state && state->countries.empty()) {
        // An empty list still counts as a state, so the automatic tile and the footer appear below
        // this text.
        _placeholder->setText(kNoServers);
    } else {
        _placeholder->clear();
    }
    _placeholder->setVisible(!_placeholder->text().isEmpty());

    // With nothing to list, every tile goes and the pointers are cleared with them, so the next
    // state builds the tiles anew instead of touching ones that await deletion.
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
        // Index 0 keeps this tile above the country tiles, which are appended.
        _list->insertWidget(0, _autoTile);
    }
    // An empty active code means no country is in use, and the subtitle is then made without one.
    const std::optional<ZarvoCountry> current =
        state->activeCode.isEmpty() ? std::nullopt : std::optional(ZarvoCountry::byCode(state->activeCode));
    _autoTile->setSubtitle(autoTileSubtitle(current));
    const int autoDelay = state->autoServer ? state->autoServer->delay : 0;
    // Only a delay of 1 or more is passed on: 85 is shown as 85, while 0, also used when there is
    // no automatic server, becomes none.
    _autoTile->setDelay(autoDelay >= 1 ? std::optional(autoDelay) : std::nullopt);
    // An empty preference stands for the automatic choice, the same value this tile's tap sends to
    // choose.
    _autoTile->setSelected(chosen.isEmpty());

    // The tiles are made again only when the list of countries changed.
    bool sameShape = _tiles.size() == state->countries.size();
    // Order counts as well as content: tiles DE, NL against countries NL, DE have equal sizes but
    // differ at index 0, so they are rebuilt. The size test comes first and keeps the index within
    // both lists.
    for (std::size_t i = 0; sameShape && i < _tiles.size(); ++i) sameShape = _tiles[i].first == state->countries[i].country.code;
    if (!sameShape) {
        for (auto& [code, tile] : _tiles) drop(tile);
        _tiles.clear();
        for (const ZarvoCountryStat& stat : state->countries) {
            // The code is copied because the click handler outlives this call, while stat refers
            // into a value that is local to it.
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
    // Tiles and countries now match index by index, either by the check above or by the rebuild,
    // so one index serves both. Delays and selection change here without new widgets, which spares
    // the tiles a rebuild on each measurement.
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

// Measures again on the button's request; calls during a run are dropped. The measurement started
// by the constructor goes straight to the actions, so it neither sets _busy nor turns the spinner.
void CountryPickerSheet::refreshPing() {
    if (_busy) return;
    _busy = true;
    presentBusy();
    // The sheet may be closed and deleted during the wait; the QPointer then turns null and the
    // coroutine leaves the sheet alone.
    QPointer<CountryPickerSheet> self(this);
    // The lambda captures nothing and takes what it needs as parameters, because those are kept in
    // the coroutine's frame while the lambda object itself is gone after this statement. The
    // shared pointer keeps the actions alive; the scheduler is only referenced and must outlive
    // the wait.
    startDetached([](QPointer<CountryPickerSheet> sheet, std::shared_ptr<ZarvoCountryActions> actions,
                     state::Scheduler& scheduler) -> QCoro::Task<> {
        // The failure is kept rather than thrown on at once, so that the busy state is cleared
        // first and the button becomes usable again.
        std::exception_ptr failure;
        try {
            auto refreshing = actions->refreshPing();
            co_await refreshing;
        } catch (...) {
            failure = std::current_exception();
        }
        // After a success the spinner stays for kBusyTail longer; a failure skips this wait.
        if (!failure) {
            auto tail = state::sleepFor(scheduler, kBusyTail);
            co_await tail;
        }
        if (sheet) {
            sheet->_busy = false;
            sheet->presentBusy();
        }
        // Passed on only after the clean-up, so the detached task still ends with the original
        // exception.
        if (failure) std::rethrow_exception(failure);
    }(self, _container.read(zarvoCountryActionsProvider), _container.scheduler()));
}

// Must follow each change of _busy. The button's icon is taken away while the ring turns, as both
// sit in the same place.
void CountryPickerSheet::presentBusy() {
    _ping->setEnabled(!_busy);
    // Centred anew on each call, as the button's size can change: a button 40 wide and a ring 16
    // wide give x = 12.
    _pingSpinner->move((_ping->width() - _pingSpinner->width()) / 2, (_ping->height() - _pingSpinner->height()) / 2);
    _pingSpinner->setVisible(_busy);
    ui::setLiveIcon(_ping, {_busy ? QString() : QStringLiteral("network_check"), {}, QPalette::ButtonText, 20,
                            ui::schemeColour(&ui::ColorScheme::onSecondaryContainer)});
}

int CountryPickerSheet::preferredWidth(int available) const { return std::min(kMaxWidth, available); }

// The product is cut to whole pixels.
int CountryPickerSheet::maximumHeightIn(int available) const { return int(available * kMaxShare); }

// The height is the drag's current share of the parent's height: a share of 0.5 in a parent 800
// high gives 400. Without a parent 800 is assumed.
QSize CountryPickerSheet::sizeHint() const {
    const int available = parentWidget() ? parentWidget()->height() : 800;
    return {kMaxWidth, int(available * _drag.share())};
}

// Drag events are consumed here and go no further; others take the base sheet's path. When follow
// reports a change, updateGeometry announces that sizeHint has a new height.
bool CountryPickerSheet::eventFilter(QObject* watched, QEvent* event) {
    if (!ui::SheetDrag::isDragEvent(event)) return ui::BottomSheet::eventFilter(watched, event);
    if (_drag.follow(event, parentWidget() ? parentWidget()->height() : 0)) updateGeometry();
    return true;
}

// Finishes only when the layer's task does. Without a navigation key the layer is passed as null.
QCoro::Task<> showCountryPicker(state::Container& container) {
    const auto key = container.read(ui::rootNavKeyProvider);
    auto shown = ui::showOnLayer(key ? key->layer : nullptr, new CountryPickerSheet(container));
    co_await shown;
}

}  // namespace zarvo
