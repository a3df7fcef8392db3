/*
 * Runs the text, slider and checkbox dialogs and turns the variant they close with into a typed
 * result. Each operation pushes a new dialog, suspends until it closes, and accepts the value only
 * when its stored type is the expected one. A dismissal and a value of another type both end as no
 * value.
 */
#include "ui/overlay/dialog_notifier.h"

#include "ui/overlay/setting_checkbox_dialog.h"
#include "ui/overlay/setting_text_dialog.h"
#include "ui/overlay/settings_slider_dialog.h"

namespace zarvo::ui {

std::optional<int> closedPosition(const std::optional<QVariant>& closed) {
    // The type is checked rather than converted, since `toInt` would turn an unsuitable variant
    // into 0, which is a valid position.
    if (!closed || closed->typeId() != QMetaType::Int) return std::nullopt;
    return closed->toInt();
}

QCoro::Task<std::optional<QString>> DialogNotifier::showSettingText(
    QString title, std::function<std::optional<QString>(QString)> validator, QString value) {
    auto shown = showPanel(new SettingTextDialog(std::move(title), std::move(value), std::move(validator), *texts()));
    const std::optional<QVariant> closed = co_await shown;
    std::optional<QString> result;
    if (closed && closed->typeId() == QMetaType::QString) result = closed->toString();
    co_return result;
}

QCoro::Task<std::optional<double>> DialogNotifier::showSettingSlider(QString title, double value,
                                                                     std::function<void()> resetAction,
                                                                     std::function<QString(double)> label) {
    auto shown = showPanel(
        new SettingsSliderDialog(std::move(title), value, std::move(resetAction), std::move(label), *texts()));
    const std::optional<QVariant> closed = co_await shown;
    std::optional<double> result;
    // The slider dialog closes with a double; a variant holding an int would give no value here.
    if (closed && closed->typeId() == QMetaType::Double) result = closed->toDouble();
    co_return result;
}

QCoro::Task<std::optional<QStringList>> DialogNotifier::showSettingCheckbox(QString title, QStringList selected,
                                                                            QHash<QString, QString> labels) {
    // The dialog keeps its selection in `_container`, which it holds by reference, so the
    // container must live as long as the dialog is open.
    auto shown = showPanel(
        new SettingCheckboxDialog(std::move(title), std::move(selected), std::move(labels), _container, *texts()));
    const std::optional<QVariant> closed = co_await shown;
    std::optional<QStringList> result;
    // An empty list passes as a real answer: the user confirmed with nothing ticked.
    if (closed && closed->typeId() == QMetaType::QStringList) result = closed->toStringList();
    co_return result;
}

}  // namespace zarvo::ui
