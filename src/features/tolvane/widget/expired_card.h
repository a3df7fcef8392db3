#pragma once

#include "core/state/container.h"

#include <QWidget>

class QPushButton;

namespace zarvo {

class ProfileStepButton;

// The key has expired: pay in the bot, then check again.
class ExpiredCard final : public QWidget {
    Q_OBJECT
public:
    explicit ExpiredCard(state::Container& container, QWidget* parent = nullptr);
    QPushButton* payButton() const { return _pay; }
    ProfileStepButton* checkButton() const { return _check; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Side by side when they fit, one above the other when the card is narrower than both.
    void wrapButtons();

    QWidget* _buttons = nullptr;
    QPushButton* _pay = nullptr;
    ProfileStepButton* _check = nullptr;
};

}  // namespace zarvo
