#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/chain/model/chain_timeline_level.h"

#include <QWidget>

#include <memory>

class QGraphicsOpacityEffect;
class QLabel;

namespace zarvo {

class ChainModeMenu;

// A level's header bar, 32 points high, square at the start and round at the end.
class ChainTimelineHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    ChainTimelineHeader(state::Container& container, ChainTimelineLevel level, QWidget* parent = nullptr);

    ChainTimelineLevel level() const { return _level; }
    // How visible "Final IP" is meant to be (0 or 1; it fades over 500 ms).
    double finalIpOpacity() const { return _finalIpShown ? 1.0 : 0.0; }
    QLabel* finalIpLabel() const { return _finalIp; }
    ChainModeMenu* modeMenu() const { return _menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showFinalIp(bool shown, bool animate);
    void restyle();

    state::Container& _container;
    ChainTimelineLevel _level;
    std::shared_ptr<const Translations> _texts;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _finalIp = nullptr;
    QGraphicsOpacityEffect* _finalIpEffect = nullptr;
    ChainModeMenu* _menu = nullptr;
    bool _finalIpShown = false;
    bool _placed = false;
};

}  // namespace zarvo
