#pragma once

#include <QString>
#include <QWidget>

namespace zarvo {

// A line between groups of rows; with a title, the title stands in its middle behind a warning sign.
class SettingDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SettingDivider(QWidget* parent = nullptr);
    SettingDivider(const QString& title, QWidget* parent);
};

}  // namespace zarvo
