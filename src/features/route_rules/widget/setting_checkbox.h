#pragma once

#include "core/state/container.h"
#include "features/route_rules/widget/setting_row.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace zarvo {

// A set of choice values, by name, in the order chosen; the multiple-choice dialog returns the
// new set.
class SettingCheckbox final : public SettingRow {
    Q_OBJECT
public:
    SettingCheckbox(state::Container& container, QString title, QWidget* parent = nullptr);
    void setValues(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText);
    std::function<void(QStringList)> onChanged;

    // The subtitle: the values' texts joined by ", ", or the texts' entry for the empty name (else
    // `emptyText`) for none.
    static QString joined(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText);

private:
    state::Container& _container;
    QStringList _selected;
    QHash<QString, QString> _texts;
};

}  // namespace zarvo
