#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace zarvo {

// The round surface of the connection button: the status icon or the tinted logo in the button's
// colour on white, a shadow of that colour, and the disabled look (slightly blurred, scaled to
// 0.88). Its colour and disabled look animate. While the connection changes it takes no press but
// stays enabled, so it keeps the keyboard focus through its own state changes.
class ConnectionCircle final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 148;
    static constexpr int kInset = 36;
    static constexpr int kShadowBlur = 16;

    explicit ConnectionCircle(QWidget* parent = nullptr);

    // Moves to the colour over 250 ms.
    void setColor(QColor color);
    QColor color() const { return _target; }
    // The status icon (a Material icon name), or the logo when `showIcon` is off.
    void setIcon(const QString& icon, bool showIcon);
    bool showsStatusIcon() const { return _showIcon; }
    // Whether a press (click, Space, Enter) does anything; off, it looks disabled.
    void setPressable(bool pressable);
    bool pressable() const { return _pressable; }
    // 1 while it takes presses, 0.88 while it does not or is disabled, and between while it animates.
    double scale() const { return _scale; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateDisabled(bool disabled);

    QColor _color;
    QColor _target;
    QString _icon;
    bool _showIcon = false;
    bool _pressable = true;
    double _scale = 1.0;
    QVariantAnimation* _colorAnimation = nullptr;
    QVariantAnimation* _disabledAnimation = nullptr;
};

}  // namespace zarvo
