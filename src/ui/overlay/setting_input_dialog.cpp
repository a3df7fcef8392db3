/*
 * Builds a dialog around one line edit, in two shapes chosen by whether possible values were
 * given. Without them Enter in the field tries to confirm; with them a list below the field is
 * refilled from the text after each change, picking an entry copies it into the field, and the
 * select keys move focus to the OK button. Typed, pasted and preset text all pass through the same
 * filter, and the dialog closes with whatever the field then holds.
 */
#include "ui/overlay/setting_input_dialog.h"

#include "core/model/keyboard_const.h"
#include "ui/custom_text_form_field.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/overlay/setting_dialog_parts.h"
#include "ui/overlay/setting_dialog_values.h"
#include "ui/overlay/toolkit_labels.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo::ui {

using namespace setting_dialog_parts;
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;

namespace {

constexpr int kSuggestionHeight = 32;
// Rows visible before the list has to scroll: 3 matches give 96 pixels plus the frame, 8 matches
// stop at 160.
constexpr int kSuggestionsShown = 5;

// Drops line breaks from what is typed or pasted, and with `digitsOnly` everything but 0-9.
class LineInputFilter final : public QValidator {
public:
    LineInputFilter(bool digitsOnly, QObject* parent) : QValidator(parent), _digitsOnly(digitsOnly) {}
    // Rewrites the input in place instead of rejecting it, so a paste with unwanted characters
    // keeps its usable part. The cursor moves back by the number of characters dropped before it:
    // with digitsOnly, "a1b2" and cursor 3 become "12" and cursor 1.
    State validate(QString& input, int& pos) const override {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const bool drop = c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
                              (_digitsOnly && (c < QLatin1Char('0') || c > QLatin1Char('9')));
            if (drop) continue;
            kept.append(c);
            if (i < pos) ++keptBeforeCursor;
        }
        input = kept;
        pos = keptBeforeCursor;
        return Acceptable;
    }

private:
    bool _digitsOnly;
};

}  // namespace

SettingInputDialog::SettingInputDialog(Options options, const Translations& texts, QWidget* parent)
    : DialogFrame(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("settingInputDialog"));
    setTitle(_options.title);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(this, &layout);
    layout->setSpacing(8);
    if (!_options.possibleValues) {
        auto* form = new CustomTextFormField({.initialValue = {}, .hint = _options.title}, body);
        // The form's editor has to be a QLineEdit, because the rest of the dialog works on _field
        // directly. The form gets no starting text here; both shapes receive it further down.
        _field = qobject_cast<QLineEdit*>(form->editor());
        _field->installEventFilter(this);
        layout->addWidget(form);
    } else {
        _field = new QLineEdit(body);
        _field->setObjectName(QStringLiteral("field"));
        _field->setLayoutDirection(Qt::LeftToRight);
        _field->installEventFilter(this);
        layout->addWidget(_field);
        _suggestions = new QListWidget(body);
        _suggestions->setObjectName(QStringLiteral("suggestions"));
        _suggestions->setLayoutDirection(Qt::LeftToRight);
        _suggestions->setProperty("role", QStringLiteral("compactList"));
        QFont small = _suggestions->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        _suggestions->setFont(small);
        // Picking a suggestion only fills the field. Focus returns there so that a select key can
        // then lead on to OK.
        connect(_suggestions, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            _field->setText(item->text());
            _field->deselect();
            _field->setFocus();
        });
        // Makes a single click enough to pick. Where the platform also activates on click the
        // handler runs twice, which just sets the same text again.
        connect(_suggestions, &QListWidget::itemClicked, _suggestions, &QListWidget::itemActivated);
        // On a later turn: a click on a suggestion must not delete the item it came from.
        connect(_field, &QLineEdit::textChanged, this, &SettingInputDialog::refreshSuggestions, Qt::QueuedConnection);
        layout->addWidget(_suggestions);
    }
    // Installed before the starting text is set, so that text is filtered too.
    _field->setValidator(new LineInputFilter(_options.digitsOnly, _field));
    setFocusProxy(_field);
    _field->setText(_options.text);
    // The queued connection fires only once the event loop runs, so the first fill is done
    // directly, before the body is handed over.
    refreshSuggestions();
    setBody(body, kMinWidth, kMaxWidth);

    addResetButton(this, texts, _options.resetAction);
    addButton(toolkitCancelLabel(), [this] { dismiss(); });
    // The accepts check is not consulted here; it applies to Enter only.
    _ok = addButton(toolkitOkLabel(), [this] { closeWith(_field->text()); });
    _ok->setObjectName(QStringLiteral("okButton"));
}

void SettingInputDialog::refreshSuggestions() {
    if (!_suggestions) return;
    _suggestions->clear();
    // The list exists only when possible values were given, so the early return above also guards
    // this dereference.
    for (const QString& suggestion : settingSuggestions(*_options.possibleValues, _field->text())) {
        auto* item = new QListWidgetItem(suggestion, _suggestions);
        item->setSizeHint(QSize(0, kSuggestionHeight));
    }
    // With no matches the height shrinks to the frame alone.
    const int rows = std::min(_suggestions->count(), kSuggestionsShown);
    _suggestions->setFixedHeight(rows * kSuggestionHeight + 2 * _suggestions->frameWidth());
}

void SettingInputDialog::confirm() {
    if (_options.accepts && !_options.accepts(_field->text())) return;
    closeWith(_field->text());
}

// A handled key is consumed even when confirm() refuses the text, so it does not travel on to the
// base class.
bool SettingInputDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!_suggestions && isEnterKey(key->key())) {
            confirm();
            return true;
        }
        if (_suggestions && KeyboardConst::select.contains(key->key())) {
            _ok->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

}  // namespace zarvo::ui
