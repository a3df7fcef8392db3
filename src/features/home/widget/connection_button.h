#pragma once

#include "core/state/container.h"
#include "features/home/model/connection_button_state.h"

#include <QWidget>

#include <memory>

namespace zarvo {

class ConnectionCircle;
class Translations;
namespace ui {
class AnimatedText;
}

// The connection button of the home page: the circle and, under it, the label; both follow the
// connection state, the delay of the active outbound and "button-status-icons". A press disconnects
// a connected core, or connects (first asking for a profile when there is none).
class ConnectionButton final : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionButton(state::Container& container, QWidget* parent = nullptr);

    const ConnectionButtonState& buttonState() const { return _state; }
    ConnectionCircle* circle() const { return _circle; }
    QString label() const;

private:
    void render();
    void pressed();

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    ConnectionButtonState _state;
    ConnectionCircle* _circle = nullptr;
    ui::AnimatedText* _label = nullptr;
};

}  // namespace zarvo
