#pragma once

#include "core/logger/logger.h"
#include "core/state/container.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace zarvo {

class Translations;
namespace ui {
class ShimmerSkeleton;
}

// The delay of the active outbound in a pill, centred; a tap starts the throttled delay test.
// Shows nothing unless the active outbound's state holds data.
class ActiveProxyDelayIndicator final : public QWidget, private log::InfraLogger<ActiveProxyDelayIndicator> {
    Q_OBJECT
public:
    // What the pill shows for a delay: the placeholder bar (not measured: 0 or below), the number
    // (1 to 65000) or the timeout (above 65000).
    enum class Shows { testing, delay, timeout };
    static Shows showsFor(int delay);

    explicit ActiveProxyDelayIndicator(state::Container& container, QWidget* parent = nullptr);

    QPushButton* pill() const { return _pill; }
    // The pill's visible text ("120 ms", "Timeout"; empty while the placeholder shows).
    QString shownText() const;
    bool showsPlaceholder() const;

private:
    void render();
    void tapped();

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    QPushButton* _pill = nullptr;
    QLabel* _icon = nullptr;
    ui::ShimmerSkeleton* _placeholder = nullptr;
    QLabel* _value = nullptr;
};

}  // namespace zarvo
