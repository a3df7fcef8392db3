#pragma once

#include "ui/widget/long_press.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

namespace zarvo {

// A text on one line, cut with an ellipsis, in a rounded area that reacts to a tap (click, Enter
// or Space) and to a long press (held for half a second, or the context-menu request).
class TappableText : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress{500};

    // The long press is timed on `scheduler`.
    explicit TappableText(QWidget* parent = nullptr, state::Scheduler& scheduler = state::Scheduler::system());
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    void setOnLongPress(std::function<void()> onLongPress) { _onLongPress = std::move(onLongPress); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The text drawn, its cross-fade partner and how far the fade has gone (1 = only `text`).
    virtual QString currentText() const = 0;
    virtual QString fadingText() const { return {}; }
    virtual double fadeProgress() const { return 1.0; }
    // The direction the text runs in; by default that of its first letter.
    virtual Qt::LayoutDirection textDirection() const { return Qt::LayoutDirectionAuto; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> _onTap;
    std::function<void()> _onLongPress;
    ui::LongPress _hold;
};

}  // namespace zarvo
