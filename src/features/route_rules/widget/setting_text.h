#pragma once

#include "core/state/container.h"
#include "features/route_rules/widget/setting_row.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace zarvo {

// A text; the text dialog (which refuses an empty text) returns the new one.
class SettingText final : public SettingRow {
    Q_OBJECT
public:
    SettingText(state::Container& container, QString title, QWidget* parent = nullptr);
    void setValue(const QString& value, const QString& emptyText);
    std::function<void(QString)> onChanged;

private:
    state::Container& _container;
    QString _value;
};

}  // namespace zarvo
