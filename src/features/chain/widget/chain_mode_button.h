#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/widget/chain_mode_icon.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

#include <memory>

class QLabel;

namespace zarvo {

class CustomTextScroll;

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

}  // namespace zarvo
