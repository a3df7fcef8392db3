#pragma once

#include "core/state/scheduler.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zarvo {

// One line of text that bounces between its ends at 30 px/s, pausing 2 s at each turn, when it is
// wider than its space; it stands still when it fits. Exactly one line high, left to right, not
// selectable. It moves in ticks on a scheduler, so tests step it (`state::ManualScheduler`).
class CustomTextScroll final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpeed = 30.0;  // pixels per second
    static constexpr int kPauseMs = 2000;
    static constexpr int kTickMs = 33;

    explicit CustomTextScroll(QString text, QWidget* parent = nullptr,
                              state::Scheduler& scheduler = state::Scheduler::system());
    ~CustomTextScroll() override;

    QString text() const { return _text; }
    void setText(const QString& text);
    // How far the text is moved to the left, in pixels.
    double offset() const { return _offset; }
    // How far it can move: its width beyond the space, or 0.
    double overflow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step();
    void restart();
    void scheduleTick();
    void stopTicks();

    QString _text;
    double _offset = 0;
    int _direction = 1;
    qint64 _pausedUntil = 0;
    qint64 _elapsed = 0;
    state::Scheduler& _scheduler;
    std::optional<state::Scheduler::TaskId> _tick;
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace zarvo
