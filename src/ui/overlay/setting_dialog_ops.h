/*
 * Runs the input, picker and radio dialogs for any value type. Each operation turns the typed
 * values into texts, shows the dialog, waits, and maps the answer back. The input's text goes
 * through the caller's functions, while the choice dialogs return only a position, which is looked
 * up in the option list kept in the coroutine. The option values themselves therefore never pass
 * through a QVariant.
 */
#pragma once

// The typed setting operations of `DialogNotifier` (included by dialog_notifier.h). The dialogs
// work on texts and positions; these turn what they close with into the caller's value type.

#include "ui/overlay/setting_dialog_values.h"
#include "ui/overlay/setting_input_dialog.h"
#include "ui/overlay/setting_picker_dialog.h"
#include "ui/overlay/setting_radio_dialog.h"

#include <type_traits>

namespace zarvo::ui {

// What OK in the input dialog yields for `text`: nothing when the validator refuses it; else
// `mapTo(text)` when given; else the text when T is a text, and nothing for any other T.
template <class T>
std::optional<T> settingInputResult(const QString& text, const SettingInputArgs<T>& args) {
    // The dialog's OK button closes without asking the validator, so the check is made here; a
    // refused text gives the same result as a dismissal.
    if (args.validator && !args.validator(text)) return std::nullopt;
    if (args.mapTo) return args.mapTo(text);
    // The choice is made at compile time because `return text` would not compile for a type that a
    // QString cannot become.
    if constexpr (std::is_same_v<T, QString>)
        return text;
    else
        return std::nullopt;
}

// The position a choice dialog closed with, if it closed with one.
std::optional<int> closedPosition(const std::optional<QVariant>& closed);

template <class T>
QCoro::Task<std::optional<T>> DialogNotifier::showSettingInput(QString title, T initialValue,
                                                               std::function<void()> resetAction,
                                                               SettingInputArgs<T> args) {
    SettingInputDialog::Options options;
    options.title = std::move(title);
    options.text = args.valueFormatter ? args.valueFormatter(initialValue) : QString();
    // Tests for null, not for empty: a formatter may return an empty, non-null text to start with
    // a blank field. A null text, or no formatter, falls back to the plain text form.
    if (options.text.isNull()) options.text = settingValueText(initialValue);
    // Left unset, the option gives a plain field; a list that is set but empty still gives the
    // field with suggestions.
    if (args.possibleValues) {
        QStringList values;
        for (const T& value : *args.possibleValues) values.append(settingValueText(value));
        options.possibleValues = values;
    }
    options.digitsOnly = args.digitsOnly;
    options.resetAction = std::move(resetAction);
    // Copied, not moved: `args` is used again after the wait, when the result is worked out.
    options.accepts = args.validator;
    auto shown = showPanel(new SettingInputDialog(std::move(options), *texts()));
    const std::optional<QVariant> closed = co_await shown;
    if (!closed) co_return std::nullopt;
    std::optional<T> result = settingInputResult<T>(closed->toString(), args);
    co_return result;
}

template <class T>
QCoro::Task<std::optional<T>> DialogNotifier::showSettingPicker(QString title, QList<T> options, T selected,
                                                                std::function<QString(const T&)> label,
                                                                std::function<void()> resetAction, bool showFlag) {
    QStringList labels;
    int selectedAt = -1;
    for (qsizetype i = 0; i < options.size(); ++i) {
        labels.append(label ? label(options[i]) : settingValueText(options[i]));
        // The first match wins, so with options 5, 7, 7 and 7 selected the row is 1. With no match
        // it stays -1.
        if (selectedAt < 0 && options[i] == selected) selectedAt = static_cast<int>(i);
    }
    auto shown = showPanel(
        new SettingPickerDialog(std::move(title), labels, selectedAt, std::move(resetAction), showFlag, *texts()));
    const std::optional<QVariant> closed = co_await shown;
    const std::optional<int> at = closedPosition(closed);
    // Only a position inside the list may index it: with three options 0 to 2 pass, and anything
    // else counts as no choice.
    if (!at || *at < 0 || *at >= options.size()) co_return std::nullopt;
    std::optional<T> result = options[*at];
    co_return result;
}

template <class T>
QCoro::Task<std::optional<T>> DialogNotifier::showSettingRadio(QString title, QList<T> options, T selected,
                                                               T resetValue, QHash<QString, QString> labels) {
    QStringList rows;
    int selectedAt = -1;
    for (qsizetype i = 0; i < options.size(); ++i) {
        // Labels are keyed by the text form: the number 5 looks up "5" and shows "5" when there is
        // no label for it.
        const QString text = settingValueText(options[i]);
        rows.append(labels.value(text, text));
        if (selectedAt < 0 && options[i] == selected) selectedAt = static_cast<int>(i);
    }
    auto shown = showPanel(new SettingRadioDialog(std::move(title), rows, selectedAt, *texts()));
    const std::optional<QVariant> closed = co_await shown;
    const std::optional<int> at = closedPosition(closed);
    std::optional<T> result;
    // Tested before the range, so `kReset` must never equal a row's position. Reset yields
    // `resetValue` as an ordinary result, whereas the picker's reset runs an action and returns no
    // value. An empty `at` does not match.
    if (at == SettingRadioDialog::kReset)
        result = resetValue;
    else if (at && *at >= 0 && *at < options.size())
        result = options[*at];
    co_return result;
}

}  // namespace zarvo::ui
