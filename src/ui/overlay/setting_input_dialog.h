#pragma once

// A setting's text input with optional suggestions; closes with its text on OK.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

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

}  // namespace zarvo::ui
