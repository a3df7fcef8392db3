/*
 * A settings row that shows the chosen values as its subtitle and opens the multiple-choice dialog
 * when clicked. The answer goes out through onChanged only; the row keeps its old values until its
 * owner calls setValues.
 */
#include "features/route_rules/widget/setting_checkbox.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QPointer>

namespace zarvo {

SettingCheckbox::SettingCheckbox(state::Container& container, QString title, QWidget* parent)
    : SettingRow(std::move(title), parent), _container(container) {
    connect(this, &QPushButton::clicked, this, [this] {
        // The coroutine outlives this click handler, so it captures nothing and takes its data as
        // parameters, which live in its frame. The container is a reference and has to outlast the
        // dialog.
        auto pick = [](state::Container& c, QString title, QStringList selected, QHash<QString, QString> texts,
                       QPointer<SettingCheckbox> row) -> QCoro::Task<> {
            auto asked = c.read(ui::dialogNotifierProvider)->showSettingCheckbox(title, selected, texts);
            const std::optional<QStringList> chosen = co_await asked;
            // An answer without a value changes nothing, and the QPointer is null if the row was
            // destroyed while the dialog was open.
            if (chosen && row && row->onChanged) row->onChanged(*chosen);
        };
        startDetached(pick(_container, this->title(), _selected, _texts, QPointer<SettingCheckbox>(this)));
    });
}

QString SettingCheckbox::joined(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText) {
    if (selected.isEmpty()) return texts.value(QString(), emptyText);
    QStringList shown;
    for (const QString& value : selected) shown << texts.value(value, value);
    return shown.join(QStringLiteral(", "));
}

void SettingCheckbox::setValues(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText) {
    _selected = selected;
    _texts = texts;
    setSubtitleText(joined(selected, texts, emptyText));
}

}  // namespace zarvo
