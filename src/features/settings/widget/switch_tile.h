#pragma once

#include "features/common/widget/pref_tile.h"

#include <QString>

#include <functional>

class QCheckBox;

namespace zarvo {

// A settings row with a switch at the end. A tap on the row (or Space, Enter) calls `onChanged`
// with the opposite of the shown value; what the switch shows changes only through `setValue`, so
// it follows its source and a refused write leaves it as it was.
class SwitchTile : public PrefTile {
    Q_OBJECT
public:
    struct Options {
        QString titleKey;
        // A text shown as it stands, for a row whose title is no key of the text tree.
        QString title;
        // No subtitle line when empty (and no `subtitle`).
        QString subtitleKey;
        QString subtitle;
        QString icon;
    };

    SwitchTile(state::Container& container, Options options, std::function<void(bool)> onChanged,
               QWidget* parent = nullptr);

    void setValue(bool on);
    bool value() const;
    QCheckBox* toggle() const { return _switch; }

protected:
    void refresh() override;

private:
    Options _options;
    std::function<void(bool)> _onChanged;
    QCheckBox* _switch = nullptr;
};

}  // namespace zarvo
