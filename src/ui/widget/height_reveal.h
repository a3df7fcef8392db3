#pragma once

#include <QObject>

#include <chrono>

class QPropertyAnimation;
class QWidget;

namespace zarvo::ui {

// Shows or hides a block by growing or shrinking its height, with one animation that it owns: a
// change while one runs turns it around from where it is, so quick toggles end where the last one
// asked and never leave two animations on the block.
class HeightReveal final : public QObject {
    Q_OBJECT
public:
    HeightReveal(QWidget* block, std::chrono::milliseconds duration);

    // At once without animations or with `animate` false.
    void setShown(bool shown, bool animate = true);
    bool shown() const { return _shown; }
    bool running() const;

private:
    void finish();

    QWidget* _block;
    QPropertyAnimation* _animation;
    std::chrono::milliseconds _duration;
    bool _shown = true;
};

}  // namespace zarvo::ui
