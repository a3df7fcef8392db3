#pragma once

// The chain diagram: one level (`ChainTimeline`) is its header bar (`ChainTimelineHeader`: icon,
// title, the "Final IP" mark and, on a layer's level, the layer's `ChainModeButton`) over a row of
// the connector (`ChainTimelineArrow`) and the level's description with the views the page gives.
// `ChainTimelineView` stacks the five levels. The views keep no state: they follow "chain-status"
// and the layers' mode preferences, which the mode menus write.

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/chain/model/chain_timeline_level.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <vector>

class QGraphicsOpacityEffect;

namespace zarvo {

class CustomTextScroll;
namespace ui {
class AdaptiveMenu;
}

// A mode's icon in its colour.
class ChainModeIcon final : public QLabel {
    Q_OBJECT
public:
    ChainModeIcon(ChainMode mode, int size, QWidget* parent = nullptr);
    void setMode(ChainMode mode);
    ChainMode mode() const { return _mode; }

private:
    ChainMode _mode;
    int _size;
};

// The vertical connector of a level: a line through the middle of its 12-point column, ending in an
// open V when the arrowhead is drawn.
class ChainTimelineArrow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 12;
    explicit ChainTimelineArrow(bool arrowHead, QWidget* parent = nullptr);
    void setArrowHead(bool arrowHead);
    bool arrowHead() const { return _arrowHead; }
    QSize sizeHint() const override { return {kWidth, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _arrowHead;
};

// The pill of a layer's mode: "Disable" while the layer is off, else the mode's icon and label;
// a tap opens or closes the layer's menu.
class ChainModeButton final : public QAbstractButton {
    Q_OBJECT
public:
    ChainModeButton(state::Container& container, ChainType type, QWidget* parent = nullptr);

    ChainType type() const { return _type; }
    bool layerOn() const { return _on; }
    QString label() const;
    // The mode's icon, shown while the layer is on.
    ChainModeIcon* modeIcon() const { return _icon; }
    QColor background() const { return _background; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render(bool animate);
    void setBackground(const QColor& color);

    state::Container& _container;
    ChainType _type;
    std::shared_ptr<const Translations> _texts;
    bool _on = false;
    bool _rendered = false;
    QColor _background;
    QColor _ink;
    ChainModeIcon* _icon = nullptr;
    CustomTextScroll* _label = nullptr;
    QLabel* _arrow = nullptr;
    QPointer<QVariantAnimation> _fade;
};

// A layer's drop-down menu: "Disable", then Psiphon, WARP and Profile; anchored to the layer's
// mode button.
class ChainModeMenu final : public QWidget {
    Q_OBJECT
public:
    ChainModeMenu(state::Container& container, ChainType type, QWidget* parent = nullptr);
    ChainModeButton* button() const { return _button; }
    ui::AdaptiveMenu* menu() const { return _menu; }

private:
    void rebuild();

    state::Container& _container;
    ChainType _type;
    std::shared_ptr<const Translations> _texts;
    ChainModeButton* _button = nullptr;
    ui::AdaptiveMenu* _menu = nullptr;
};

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

// One level: the header, then the connector beside the description and the given views.
class ChainTimeline final : public QWidget {
    Q_OBJECT
public:
    ChainTimeline(state::Container& container, ChainTimelineLevel level, std::vector<QWidget*> children = {},
                  QWidget* parent = nullptr);
    ChainTimelineHeader* header() const { return _header; }
    ChainTimelineArrow* arrow() const { return _arrow; }
    // The description, or none on the main profile's level.
    QLabel* description() const { return _description; }

private:
    ChainTimelineLevel _level;
    ChainTimelineHeader* _header = nullptr;
    ChainTimelineArrow* _arrow = nullptr;
    QLabel* _description = nullptr;
};

// The whole diagram, the five levels from the app to the final bypass, for a page to place.
class ChainTimelineView final : public QWidget {
    Q_OBJECT
public:
    explicit ChainTimelineView(state::Container& container, QWidget* parent = nullptr);
    ChainTimeline* level(ChainTimelineLevel level) const;

private:
    std::vector<ChainTimeline*> _levels;
};

}  // namespace zarvo
