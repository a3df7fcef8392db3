#pragma once

// The six setting dialogs. They work on texts and positions; the typed operations of
// `DialogNotifier` (setting_dialog_ops.h) turn what they close with into the caller's values:
// - the input dialog closes with its text on OK;
// - the text dialog closes with the trimmed text once it is valid;
// - the picker and the radio list close with the position of the chosen option (the radio list
//   with -1 for its reset);
// - the slider closes with its value (a double), the multi-choice with its selection (a list).

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "ui/overlay/choice_list.h"
#include "ui/overlay/dialog_frame.h"

#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QCheckBox;

namespace zarvo {
class CustomTextFormField;
}

namespace zarvo::ui {

class SettingInputDialog final : public DialogFrame {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString text;                                 // the starting text
        std::optional<QStringList> possibleValues;    // text forms; a suggestion list when given
        bool digitsOnly = false;
        std::function<void()> resetAction;
        // Whether Enter in the field may close with the text (none: any text).
        std::function<bool(const QString&)> accepts;
    };
    SettingInputDialog(Options options, const Translations& texts, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QListWidget* suggestions() const { return _suggestions; }  // none without possible values
    QPushButton* okButton() const { return _ok; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSuggestions();
    // Enter in the field: closes with the text when it is accepted, else does nothing.
    void confirm();

    Options _options;
    QLineEdit* _field = nullptr;
    QListWidget* _suggestions = nullptr;
    QPushButton* _ok = nullptr;
};

class SettingTextDialog final : public DialogFrame {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(QString)>;
    SettingTextDialog(QString title, QString text, Validator validator, const Translations& texts,
                      QWidget* parent = nullptr);

    CustomTextFormField* field() const { return _field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();

    CustomTextFormField* _field = nullptr;
};

// One radio row per option; choosing one closes with its position. The picker may show a flag.
class SettingPickerDialog final : public DialogFrame {
    Q_OBJECT
public:
    SettingPickerDialog(QString title, QStringList labels, int selected, std::function<void()> resetAction,
                        bool showFlag, const Translations& texts, QWidget* parent = nullptr);
    ChoiceList* choices() const { return _choices; }

private:
    ChoiceList* _choices = nullptr;
};

class SettingRadioDialog final : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int kReset = -1;
    SettingRadioDialog(QString title, QStringList labels, int selected, const Translations& texts,
                       QWidget* parent = nullptr);
    ChoiceList* choices() const { return _choices; }

private:
    ChoiceList* _choices = nullptr;
};

class SettingsSliderDialog final : public DialogFrame {
    Q_OBJECT
public:
    SettingsSliderDialog(QString title, double value, std::function<void()> resetAction,
                         std::function<QString(double)> label, const Translations& texts, QWidget* parent = nullptr);

    QSlider* slider() const { return _slider; }
    double value() const { return _value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setValue(double value);

    std::function<QString(double)> _label;
    double _value = 0;
    QSlider* _slider = nullptr;
    QLabel* _indicator = nullptr;
};

// The six rule protocols, in the core's order.
const QStringList& ruleProtocols();

class SettingCheckboxDialog final : public DialogFrame {
    Q_OBJECT
public:
    SettingCheckboxDialog(QString title, QStringList selected, QHash<QString, QString> labels,
                          state::Container& container, const Translations& texts, QWidget* parent = nullptr);
    QList<QCheckBox*> rows() const { return _rows; }

private:
    QList<QCheckBox*> _rows;
};

}  // namespace zarvo::ui
