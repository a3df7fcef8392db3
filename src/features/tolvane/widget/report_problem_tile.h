#pragma once

// The settings tile that sends a crash report by hand.

#include "core/state/container.h"
#include "features/common/widget/pref_tile.h"

#include <QString>

#include <optional>

class QLabel;

namespace zarvo {

namespace ui {
class ProgressRing;
}

// "Сообщить о проблеме": sends a report with the logs on a tap; busy until it ends, then tells how
// it went.
class ReportProblemTile final : public PrefTile {
    Q_OBJECT
public:
    explicit ReportProblemTile(state::Container& container, QWidget* parent = nullptr);
    bool busy() const { return _busy; }
    std::optional<QString> result() const { return _result; }

protected:
    void changeEvent(QEvent* event) override;
    void refresh() override;

private:
    void paintSendIcon();
    void start();
    void finish(std::optional<bool> sent);

    bool _busy = false;
    std::optional<QString> _result;
    QLabel* _sendIcon = nullptr;
    ui::ProgressRing* _spinner = nullptr;
};

}  // namespace zarvo
