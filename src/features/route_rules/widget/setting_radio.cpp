/*
 * Shows the current choice as the subtitle and, on a click, asks for another in a detached
 * coroutine. The answer goes to onChanged alone; the shown value changes when the owner calls
 * setValue.
 */
#include "features/route_rules/widget/setting_radio.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QPointer>

namespace zarvo {

SettingRadio::SettingRadio(state::Container& container, QString title, QStringList options, QString defaultValue,
                           QWidget* parent)
    : SettingRow(std::move(title), parent), _container(container), _options(std::move(options)),
      _default(std::move(defaultValue)) {
    connect(this, &QPushButton::clicked, this, [this] {
        // The lambda captures nothing: its arguments live in the coroutine's frame, which outlasts
        // this click handler.
        auto pick = [](state::Container& c, QString title, QStringList options, QString selected, QString reset,
                       QHash<QString, QString> texts, QPointer<SettingRadio> row) -> QCoro::Task<> {
            auto asked = c.read(ui::dialogNotifierProvider)->showSettingRadio<QString>(title, options, selected, reset, texts);
            const std::optional<QString> chosen = co_await asked;
            // The row may be destroyed while the dialog is open; the QPointer is then null and the
            // answer is dropped.
            if (chosen && row && row->onChanged) row->onChanged(*chosen);
        };
        startDetached(pick(_container, this->title(), _options, _selected, _default, _texts, QPointer<SettingRadio>(this)));
    });
}

void SettingRadio::setValue(const QString& selected, const QHash<QString, QString>& texts) {
    _selected = selected;
    _texts = texts;
    setSubtitleText(texts.value(selected, selected));
}

}  // namespace zarvo
