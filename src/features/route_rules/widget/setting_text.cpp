/*
 * A settings row that opens a text dialog on click and hands the answer to `onChanged`. It doesn't
 * store the answer itself: the shown value changes when the owner calls `setValue`.
 */
#include "features/route_rules/widget/setting_text.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QPointer>

namespace zarvo {

SettingText::SettingText(state::Container& container, QString title, QWidget* parent)
    : SettingRow(std::move(title), parent), _container(container) {
    connect(this, &QPushButton::clicked, this, [this] {
        // Inputs come as parameters, which the coroutine's frame keeps; captures would die with
        // `pick` when the click handler returns.
        auto pick = [](state::Container& c, QString title, QString value, QPointer<SettingText> row) -> QCoro::Task<> {
            auto asked = c.read(ui::dialogNotifierProvider)->showSettingText(title, nullptr, value);
            const std::optional<QString> text = co_await asked;
            // The row may be destroyed while the dialog is open, hence the QPointer test.
            if (text && row && row->onChanged) row->onChanged(*text);
        };
        startDetached(pick(_container, this->title(), _value, QPointer<SettingText>(this)));
    });
}

void SettingText::setValue(const QString& value, const QString& emptyText) {
    _value = value;
    setSubtitleText(value.isEmpty() ? emptyText : value);
}

}  // namespace zarvo
