#pragma once

#include <QWidget>

namespace zarvo {

// The vertical connector of a level: a line through the middle of its 12-point column, ending in an
// open V when the arrowhead is drawn.
class ChainTimelineArrow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 12;
    explicit ChainTimelineArrow(bool arrowHead, QWidget* parent = nullptr);
    void setArrowHead(bool arrowHead);
    bool arrowHead() const { return _arrowHead; }
    QSize sizeHint() const override { return {kWidth, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _arrowHead;
};

}  // namespace zarvo
