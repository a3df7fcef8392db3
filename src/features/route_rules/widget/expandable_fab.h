#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace zarvo {

// The action button that opens a small menu of labelled buttons above itself over a dimmed scrim.
// It covers the area it is given, but only takes the pointer where it shows something.
class ExpandableFab final : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString icon;
        QString label;
        std::function<void()> action;
    };
    static constexpr int kDurationMs = 250;

    explicit ExpandableFab(QWidget* area);

    void setItems(std::vector<Item> items);
    bool isOpen() const { return _open; }
    double value() const { return _value; }
    void toggle();
    void close();
    QPushButton* mainButton() const { return _main; }
    // The item's button and label (the button runs the item; the label does nothing).
    QPushButton* itemButton(int i) const;
    QLabel* itemLabel(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setValue(double value);
    void animateTo(double target);
    void relayout();

    std::vector<Item> _items;
    std::vector<QWidget*> _rows;
    QPushButton* _main = nullptr;
    // Owned by the fab and reused (never deleted while the fab lives).
    QVariantAnimation* _controller = nullptr;
    bool _open = false;
    double _value = 0;
};

}  // namespace zarvo
