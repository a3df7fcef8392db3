#pragma once

#include "core/state/container.h"

#include <QPushButton>
#include <QWidget>

namespace zarvo {

namespace ui {
class ProgressRing;
}

// A button that reruns the edition's profile step: a refresh icon, a small turning ring in its
// place while the step runs, disabled meanwhile. Its busy flag lives as long as the button.
class ProfileStepButton final : public QPushButton {
    Q_OBJECT
public:
    ProfileStepButton(state::Container& container, const QString& text, QWidget* parent = nullptr);
    bool busy() const { return _busy; }

private:
    void run();
    void setBusy(bool busy);
    void changeEvent(QEvent* event) override;
    void showIcon();

    state::Container& _container;
    ui::ProgressRing* _ring = nullptr;
    bool _busy = false;
};

// Tells that no server gave the settings and offers a retry of the profile step.
class TolvaneNoServerNotice final : public QWidget {
    Q_OBJECT
public:
    explicit TolvaneNoServerNotice(state::Container& container, QWidget* parent = nullptr);
    ProfileStepButton* retryButton() const { return _retry; }

private:
    ProfileStepButton* _retry = nullptr;
};

}  // namespace zarvo
