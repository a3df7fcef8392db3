#pragma once

#include "features/route_rules/widget/setting_row.h"

#include <QStringList>

class QLabel;

namespace zarvo {

class SettingDetailChips;

// A list of texts: the title with the count at its end and, while there are values, their chips.
// A tap runs `onTap`.
class SettingGenericList final : public SettingRow {
    Q_OBJECT
public:
    SettingGenericList(QString title, bool shortenValues, QWidget* parent = nullptr);
    void setValues(const QStringList& values);
    SettingDetailChips* chips() const { return _chips; }
    QString countText() const;

private:
    bool _shorten;
    QLabel* _count = nullptr;
    SettingDetailChips* _chips = nullptr;
};

}  // namespace zarvo
