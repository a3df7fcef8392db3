#pragma once

// The per-app page's list of applications: a tap, Space or Enter changes a tile's tick.

#include <QListView>
#include <QString>

#include <functional>

namespace zarvo {

class AppListModel;

// The list; 88 pixels of empty space after the last tile keep it clear of the floating button.
class AppListView final : public QListView {
    Q_OBJECT
public:
    static constexpr int kBottomSpace = 88;

    AppListView(AppListModel* model, std::function<void(const QString& packageName)> toggle, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    void toggleAt(const QModelIndex& index);
    std::function<void(const QString&)> _toggle;
};

}  // namespace zarvo
