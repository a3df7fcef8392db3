#pragma once

#include "core/state/container.h"

#include <QPushButton>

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

}  // namespace zarvo
