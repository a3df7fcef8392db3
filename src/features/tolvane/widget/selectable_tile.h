#pragma once

#include "features/tolvane/widget/ping_badge.h"

#include <QAbstractButton>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace zarvo {

namespace ui {
class ElidedLabel;
}  // namespace ui

// A tappable rounded card: leading view, bold title with an optional chip, muted subtitle (two
// lines at most), an optional delay badge and the selection mark.
class SelectableTile final : public QAbstractButton {
    Q_OBJECT
public:
    SelectableTile(QWidget* leading, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setChip(QWidget* chip);
    void setSubtitle(const QString& subtitle);
    // No badge with none.
    void setDelay(std::optional<int> ms);
    void setSelected(bool selected);

    bool selected() const { return _selected; }
    QString title() const;
    QString subtitle() const { return _subtitleText; }
    QWidget* leading() const { return _leading; }
    PingBadge* badge() const { return _badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintMark();
    void elideSubtitle();

    QWidget* _leading;
    ui::ElidedLabel* _title;
    QLabel* _subtitle;
    QString _subtitleText;
    PingBadge* _badge;
    QLabel* _mark;
    QWidget* _chip = nullptr;
    QHBoxLayout* _titleRow = nullptr;
    bool _selected = false;
};

}  // namespace zarvo
