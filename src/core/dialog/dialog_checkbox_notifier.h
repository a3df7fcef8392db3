#pragma once

// The selection of a multiple-choice dialog while it is open: one holder per initial selection,
// released when its dialog (its last observer) goes. The selection keeps the order in which the
// values were chosen; what the dialog returns is the only way it reaches anything else.

#include "core/state/providers.h"

#include <QStringList>

namespace zarvo {

class DialogCheckboxNotifier final : public state::Notifier<QStringList> {
public:
    explicit DialogCheckboxNotifier(QStringList initial) : _initial(std::move(initial)) {}

    QStringList build(state::Ref&) override { return _initial; }

    // Removes `value` when it is selected (every copy of it), otherwise appends it.
    void update(const QString& value);

private:
    QStringList _initial;
};

extern const state::Family<state::NotifierProvider<DialogCheckboxNotifier>, QStringList> dialogCheckboxNotifierProvider;

}  // namespace zarvo
