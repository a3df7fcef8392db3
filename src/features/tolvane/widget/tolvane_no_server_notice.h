#pragma once

#include "core/state/container.h"

#include <QWidget>

namespace zarvo {

class ProfileStepButton;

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
