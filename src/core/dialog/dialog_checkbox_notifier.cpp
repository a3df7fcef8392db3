/*
 * Toggles values in a dialog's selection and builds an auto-disposed notifier provider from an
 * initial list.
 */
#include "core/dialog/dialog_checkbox_notifier.h"

namespace zarvo {

void DialogCheckboxNotifier::update(const QString& value) {
    // Works on a copy and publishes it once: from [a, b], toggling a gives [b], and toggling it
    // again gives [b, a].
    QStringList next = state();
    if (next.contains(value))
        next.removeAll(value);
    else
        next.append(value);
    setState(std::move(next));
}

const state::Family<state::NotifierProvider<DialogCheckboxNotifier>, QStringList> dialogCheckboxNotifierProvider(
    [](const QStringList& initial) {
        return std::make_unique<state::NotifierProvider<DialogCheckboxNotifier>>(
            QStringLiteral("dialogCheckboxNotifierProvider"), state::Lifetime::autoDispose,
            [initial] { return std::make_shared<DialogCheckboxNotifier>(initial); });
    });

}  // namespace zarvo
