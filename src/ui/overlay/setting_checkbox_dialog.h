#pragma once

// A multiple choice among the rule protocols; closes with the selection (a list).

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "ui/overlay/dialog_frame.h"

#include <QHash>
#include <QList>
#include <QStringList>

class QCheckBox;

namespace zarvo::ui {

// The six rule protocols, in the core's order.
const QStringList& ruleProtocols();

class SettingCheckboxDialog final : public DialogFrame {
    Q_OBJECT
public:
    SettingCheckboxDialog(QString title, QStringList selected, QHash<QString, QString> labels,
                          state::Container& container, const Translations& texts, QWidget* parent = nullptr);
    QList<QCheckBox*> rows() const { return _rows; }

private:
    QList<QCheckBox*> _rows;
};

}  // namespace zarvo::ui
