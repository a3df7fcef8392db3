#pragma once

#include "core/state/container.h"
#include "features/route_rules/widget/setting_row.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace zarvo {

// One value of a choice set, by name; the radio dialog returns the chosen one, or the default for
// its reset button.
class SettingRadio final : public SettingRow {
    Q_OBJECT
public:
    SettingRadio(state::Container& container, QString title, QStringList options, QString defaultValue,
                 QWidget* parent = nullptr);
    void setValue(const QString& selected, const QHash<QString, QString>& texts);
    std::function<void(QString)> onChanged;

private:
    state::Container& _container;
    QStringList _options;
    QString _default;
    QString _selected;
    QHash<QString, QString> _texts;
};

}  // namespace zarvo
