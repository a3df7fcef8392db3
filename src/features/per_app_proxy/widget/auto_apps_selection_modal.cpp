/*
 * Builds the sheet for one list's automatic selection and ties its widgets to the container. A
 * click starts an operation or writes the interval preference, and the observers set up in the
 * constructor repaint the switch, ring, section and slider from the stored state. The first show
 * also starts work by itself, chosen by whether a region is stored. The container is held by
 * reference and by pointer, so it must outlive the sheet.
 */
#include "features/per_app_proxy/widget/auto_apps_selection_modal.h"

#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "features/per_app_proxy/notifier/per_app_actions.h"
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"
#include "ui/widget/page_frame.h"
#include "ui/widget/progress_ring.h"
#include "ui/widget/vertical_arrows_move_focus.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

#include <cmath>

namespace zarvo {

double AutoAppsSelectionModal::intervalAt(int position) { return 1.0 + position * 6.0 / kSliderSteps; }

// Rounds to the nearest position and then clamps, so an interval outside 1 to 7 still lands on the
// slider. 5.0 gives 4 * 7 / 6 = 4.67 and so position 5, whose own interval is 5.29; 10.0 gives 11,
// held to 7.
int AutoAppsSelectionModal::positionOf(double interval) {
    return std::clamp(int(std::lround((interval - 1.0) * kSliderSteps / 6.0)), 0, kSliderSteps);
}

AutoAppsSelectionModal::AutoAppsSelectionModal(state::Container& container, AppProxyMode mode, QWidget* parent)
    : ui::BottomSheet(false, parent), _container(container), _mode(mode) {
    setObjectName(QStringLiteral("autoAppsSelectionModal"));
    auto* column = content();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* tile = new QHBoxLayout();
    tile->setContentsMargins(8, 0, 8, 0);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("autoSelectionTitle"));
    _title->setProperty("role", QStringLiteral("titleMedium"));
    _title->setMinimumHeight(48);
    tile->addWidget(_title, 1);
    _switch = new QCheckBox(this);
    _switch->setObjectName(QStringLiteral("autoSelectionSwitch"));
    tile->addWidget(_switch);
    _ring = new ui::ProgressRing(32, this);
    _ring->setObjectName(QStringLiteral("autoSelectionProgress"));
    _ring->hide();
    tile->addWidget(_ring);
    column->addLayout(tile);

    _section = new QWidget(this);
    _section->setObjectName(QStringLiteral("autoSelectionSection"));
    auto* section = new QVBoxLayout(_section);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(ui::makeDivider(_section));
    auto* intervalRow = new QHBoxLayout();
    intervalRow->setContentsMargins(8, 0, 8, 0);
    _intervalTitle = new QLabel(_section);
    _intervalTitle->setWordWrap(true);
    _intervalValue = new QLabel(_section);
    _intervalValue->setObjectName(QStringLiteral("intervalValue"));
    intervalRow->addWidget(_intervalTitle, 1);
    intervalRow->addWidget(_intervalValue);
    section->addLayout(intervalRow);
    _slider = new QSlider(Qt::Horizontal, _section);
    _slider->setObjectName(QStringLiteral("intervalSlider"));
    _slider->setRange(0, kSliderSteps);
    // Qt's default page step of 10 would cross the whole range at once.
    _slider->setPageStep(1);
    _slider->setTickPosition(QSlider::TicksBelow);
    _slider->installEventFilter(new ui::VerticalArrowsMoveFocus(_slider));
    section->addWidget(_slider);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    _performNow = new QPushButton(_section);
    _performNow->setObjectName(QStringLiteral("performNow"));
    _performNow->setProperty("role", QStringLiteral("pill"));
    _reset = new QPushButton(_section);
    _reset->setObjectName(QStringLiteral("resetToDefault"));
    _reset->setProperty("role", QStringLiteral("tonal"));
    buttons->addWidget(_performNow, 1);
    buttons->addWidget(_reset, 1);
    section->addLayout(buttons);
    column->addWidget(_section);
    column->addStretch(1);

    state::Container* c = &container;
    // The list's holder lives while the sheet shows.
    state::observe(this, container, perAppProxyProvider(mode), [](const auto&, const auto&) {});
    // The switch and the ring trade places while an operation runs, and both buttons are disabled,
    // so the sheet's controls can't start a second one meanwhile.
    state::observe(this, container, appProxyLoadingProvider, [this](const auto&, bool loading) {
        _switch->setVisible(!loading);
        _ring->setVisible(loading);
        _performNow->setEnabled(!loading);
        _reset->setEnabled(!loading);
    });
    state::observe(this, container, Preferences::autoAppsSelectionRegion,
                   [this](const auto&, const std::optional<Region>& region) { showAutoSelection(region.has_value()); });
    state::observe(this, container, Preferences::autoAppsSelectionUpdateInterval,
                   [this](const auto&, double interval) { showInterval(interval); });
    state::observe(this, container, translationsProvider, [this](const auto&, const auto&) { retranslate(); });

    // Uses clicked rather than toggled because setChecked doesn't emit clicked: putting the tick
    // back here, or setting it in showAutoSelection, starts no further operation. `on` still holds
    // the state the click asked for.
    connect(_switch, &QCheckBox::clicked, this, [this, c](bool on) {
        // The switch follows the stored region; the operation changes it.
        _switch->setChecked(c->read(Preferences::autoAppsSelectionRegion).has_value());
        const auto member = c->notifier(perAppProxyProvider(_mode));
        if (on) {
            runPerAppAction(*c, member->applyAutoSelection());
            return;
        }
        QPointer<AutoAppsSelectionModal> self(this);
        // The coroutine captures nothing and takes its values as parameters, which live in its
        // frame; captures would be gone with the closure once this handler returns. The guarded
        // pointer turns null if the sheet is destroyed during the clearing, and then there is
        // nothing to dismiss.
        auto clearing = [](std::shared_ptr<PerAppProxy> member, QPointer<AutoAppsSelectionModal> self) -> QCoro::Task<> {
            auto cleared = member->clearAutoSelected();
            co_await cleared;
            if (self) self->dismiss();
        };
        runPerAppAction(*c, clearing(member, self));
    });
    connect(_slider, &QSlider::valueChanged, this, [c](int position) {
        c->notifier(Preferences::autoAppsSelectionUpdateInterval)->update(intervalAt(position));
    });
    connect(_performNow, &QPushButton::clicked, this,
            [this, c] { runPerAppAction(*c, c->notifier(perAppProxyProvider(_mode))->applyAutoSelection()); });
    connect(_reset, &QPushButton::clicked, this,
            [this, c] { runPerAppAction(*c, c->notifier(perAppProxyProvider(_mode))->revertForceDeselection()); });
}

void AutoAppsSelectionModal::showEvent(QShowEvent* event) {
    ui::BottomSheet::showEvent(event);
    // A widget gets a show event each time it is shown again; only the first one goes on to start
    // work.
    if (std::exchange(_shownOnce, true)) return;
    // After the first frame: off, the list is applied once; on, it is fetched again when due.
    QPointer<AutoAppsSelectionModal> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        state::Container* c = &self->_container;
        // The region is read when the timer fires, not when the sheet was shown, so a change in
        // between counts.
        if (!c->read(Preferences::autoAppsSelectionRegion))
            runPerAppAction(*c, c->notifier(perAppProxyProvider(self->_mode))->applyAutoSelection());
        else
            refreshAutoSelectionWhenDue(*c, self->_mode);
    });
}

void AutoAppsSelectionModal::showAutoSelection(bool on) {
    _switch->setChecked(on);
    _section->setVisible(on);
    // Showing or hiding the section changes the height the sheet needs.
    adjustSize();
}

void AutoAppsSelectionModal::showInterval(double interval) {
    _interval = interval;
    // Without the blocker, setValue would fire valueChanged and write the position's interval over
    // the stored one: 5.0 would become 5.29 merely by being shown.
    const QSignalBlocker quiet(_slider);
    _slider->setValue(positionOf(interval));
    // Whole days are for display only, so neighbouring positions can read the same: 3.57 and 4.43
    // both show as 4.
    const QString rounded = QString::number(std::lround(interval));
    _slider->setToolTip(rounded);
    _slider->setAccessibleDescription(rounded);
    // The day label is built from `_interval` there, so that field has to be set before this call.
    retranslate();
}

void AutoAppsSelectionModal::retranslate() {
    const auto next = _container.read(translationsProvider);
    // Until translations are available the texts stay as they are; the translations observer calls
    // this again on a change.
    if (!next.hasValue()) return;
    const Translations& t = *next.requireValue();
    const auto& autoSelection = t.pages().settings().routing().generalOptions().perAppProxy().autoSelection();
    _title->setText(autoSelection.title());
    _switch->setAccessibleName(autoSelection.title());
    _intervalTitle->setText(autoSelection.autoUpdateInterval());
    _intervalValue->setText(t.common().interval().day(std::lround(_interval)));
    _slider->setAccessibleName(autoSelection.autoUpdateInterval());
    _performNow->setText(autoSelection.performNow());
    _reset->setText(autoSelection.resetToDefault());
}

}  // namespace zarvo
