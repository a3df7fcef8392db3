/*
 * Builds the setting dialogs for input, text, picker, radio, slider and multiple choice on a
 * common frame. Their constructors lay out the body, route the dialog's focus where a proxy is
 * set, and connect the buttons to `closeWith` or `dismiss`. Event filters on the editors and the
 * slider catch keys before those widgets act on them. The dialogs close with plain texts,
 * positions, numbers or lists, and the typed operations of `DialogNotifier` interpret them.
 */
#include "ui/overlay/setting_dialogs.h"

#include "core/dialog/dialog_checkbox_notifier.h"
#include "core/model/keyboard_const.h"
#include "core/state/view_subscription.h"
#include "ui/custom_text_form_field.h"
#include "ui/overlay/choice_list.h"
#include "ui/overlay/setting_dialog_values.h"
#include "ui/overlay/toolkit_labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {

constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;
constexpr int kCheckboxListMaxHeight = 300;
constexpr int kRowHeight = 48;
constexpr int kSuggestionHeight = 32;
// Limits the height of the list, not its content: further suggestions are reached by scrolling.
constexpr int kSuggestionsShown = 5;

// Drops line breaks from what is typed or pasted, and with `digitsOnly` everything but 0-9.
class LineInputFilter final : public QValidator {
public:
    LineInputFilter(bool digitsOnly, QObject* parent) : QValidator(parent), _digitsOnly(digitsOnly) {}
    // Rewrites the input in place and accepts it, so a paste with unwanted characters is cleaned
    // rather than refused as a whole. With digits only, "1a2" and the cursor at 3 become "12" and
    // 2.
    State validate(QString& input, int& pos) const override {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const bool drop = c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
                              (_digitsOnly && (c < QLatin1Char('0') || c > QLatin1Char('9')));
            if (drop) continue;
            kept.append(c);
            // Counts only the kept characters left of the cursor, so the cursor stays between the
            // same neighbours after the removal.
            if (i < pos) ++keptBeforeCursor;
        }
        input = kept;
        pos = keptBeforeCursor;
        return Acceptable;
    }

private:
    bool _digitsOnly;
};

// Qt reports the main key as Return and the keypad's as Enter, so both are tested.
bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QPushButton* addKeyButton(DialogFrame* frame, const QString& key, const QString& text, std::function<void()> onClick) {
    QPushButton* button = frame->addButton(text, std::move(onClick));
    // The property lets code find the button by its translation key, independent of the language
    // shown.
    button->setProperty("textKey", key);
    return button;
}

// Returns the widget and hands its layout out through `layout`, which must not be null. Callers
// add their rows to it and may change the spacing, as the input and slider dialogs do.
QWidget* column(QWidget* parent, QVBoxLayout** layout) {
    auto* body = new QWidget(parent);
    *layout = new QVBoxLayout(body);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return body;
}

// The title and the choice rows; choosing a row closes the dialog with its position.
ChoiceList* fillChoiceDialog(DialogFrame* dialog, const QString& title, const QStringList& labels, int selected,
                             bool showFlag) {
    dialog->setTitle(title);
    auto* list = new ChoiceList(labels, selected, showFlag, dialog);
    // `i` goes out as an int, which the picker and radio operations require when they read the
    // position back.
    QObject::connect(list, &ChoiceList::chosen, dialog, [dialog](int i) { dialog->closeWith(i); });
    dialog->setBody(list, kMinWidth, kMaxWidth, false);
    // The list takes the focus in place of the dialog, so arrow keys need no click first.
    dialog->setFocusProxy(list);
    return list;
}

// Reset that runs the caller's reset action and closes with no value.
void addResetButton(DialogFrame* dialog, const Translations& texts, std::function<void()> resetAction) {
    addKeyButton(dialog, QStringLiteral("common.reset"), texts.common().reset(),
                 [dialog, resetAction = std::move(resetAction)] {
                     // Runs before the dismissal, so the action is done by the time the caller
                     // learns that the dialog closed. Without an action the button only dismisses.
                     if (resetAction) resetAction();
                     dialog->dismiss();
                 });
}

}  // namespace

// ---- Input --------------------------------------------------------------------------------------

SettingInputDialog::SettingInputDialog(Options options, const Translations& texts, QWidget* parent)
    : DialogFrame(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("settingInputDialog"));
    setTitle(_options.title);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(this, &layout);
    layout->setSpacing(8);
    // Chooses between two forms: a plain field, or a field with a list of suggestions. Only the
    // second creates `_suggestions`, and the other methods test that pointer to know which form
    // they serve.
    if (!_options.possibleValues) {
        // The initial value stays empty here because the text is set further down for both forms,
        // once the validator is in place.
        auto* form = new CustomTextFormField({.initialValue = {}, .hint = _options.title}, body);
        _field = qobject_cast<QLineEdit*>(form->editor());
        _field->installEventFilter(this);
        layout->addWidget(form);
    } else {
        _field = new QLineEdit(body);
        _field->setObjectName(QStringLiteral("field"));
        // Values and suggestions read left to right even when the application runs in a
        // right-to-left language.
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
        // Taking a suggestion only fills the field and gives it the focus back; the dialog stays
        // open until the user confirms.
        connect(_suggestions, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            _field->setText(item->text());
            _field->deselect();
            _field->setFocus();
        });
        // Relays a click as an activation, so the mouse and the keyboard share the handler above.
        connect(_suggestions, &QListWidget::itemClicked, _suggestions, &QListWidget::itemActivated);
        // On a later turn: a click on a suggestion must not delete the item it came from.
        connect(_field, &QLineEdit::textChanged, this, &SettingInputDialog::refreshSuggestions, Qt::QueuedConnection);
        layout->addWidget(_suggestions);
    }
    // Installed before `setText`, so the starting text passes through the same filter as typed
    // text.
    _field->setValidator(new LineInputFilter(_options.digitsOnly, _field));
    setFocusProxy(_field);
    _field->setText(_options.text);
    // Fills the list at once. The connection to `textChanged` is queued and would act only later,
    // and an empty starting text changes nothing and so sends no signal.
    refreshSuggestions();
    setBody(body, kMinWidth, kMaxWidth);

    addResetButton(this, texts, _options.resetAction);
    addButton(toolkitCancelLabel(), [this] { dismiss(); });
    // Closes with the text as it stands; `settingInputResult` applies the validator afterwards.
    // Enter in the plain field goes through `confirm`, which checks first.
    _ok = addButton(toolkitOkLabel(), [this] { closeWith(_field->text()); });
    _ok->setObjectName(QStringLiteral("okButton"));
}

void SettingInputDialog::refreshSuggestions() {
    // The plain form has no list to fill.
    if (!_suggestions) return;
    _suggestions->clear();
    // The list exists only when `possibleValues` is set, so it may be dereferenced after the check
    // above.
    for (const QString& suggestion : settingSuggestions(*_options.possibleValues, _field->text())) {
        auto* item = new QListWidgetItem(suggestion, _suggestions);
        item->setSizeHint(QSize(0, kSuggestionHeight));
    }
    const int rows = std::min(_suggestions->count(), kSuggestionsShown);
    // Fits the list to its rows: three suggestions take 96 pixels plus the frame on both edges,
    // while eight are held to five rows, 160 pixels.
    _suggestions->setFixedHeight(rows * kSuggestionHeight + 2 * _suggestions->frameWidth());
}

void SettingInputDialog::confirm() {
    // A refused text keeps the dialog open so that the user can correct it; without `accepts` any
    // text closes it.
    if (_options.accepts && !_options.accepts(_field->text())) return;
    closeWith(_field->text());
}

bool SettingInputDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // In the plain form Enter confirms directly. Returning true stops the key here, so the
        // field does not handle it as well.
        if (!_suggestions && isEnterKey(key->key())) {
            confirm();
            return true;
        }
        // With suggestions, a select key does not close the dialog but moves the focus to OK,
        // where a further press can confirm.
        if (_suggestions && KeyboardConst::select.contains(key->key())) {
            _ok->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

// ---- Text ---------------------------------------------------------------------------------------

SettingTextDialog::SettingTextDialog(QString title, QString text, Validator validator, const Translations& texts,
                                     QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingTextDialog"));
    const QString emptyMessage = texts.pages().settings().routing().routeRule().rule().canNotBeEmpty();
    // The caller's validator is wrapped so that a blank text is refused with `emptyMessage` before
    // the validator is asked. It is captured by value because the field keeps the function after
    // this constructor ends.
    _field = new CustomTextFormField(
        {.initialValue = std::move(text),
         .label = std::move(title),
         .validator = [validator = std::move(validator), emptyMessage](const QString& value) {
             return settingTextError(value, validator, emptyMessage);
         }},
        this);
    setBody(_field, kMinWidth, kMaxWidth);
    setFocusProxy(_field->editor());
    // The focus proxy is the editor inside the form field, so key presses arrive there and the
    // filter must sit on the editor.
    _field->editor()->installEventFilter(this);
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
    addKeyButton(this, QStringLiteral("common.ok"), texts.common().ok(), [this] { submit(); })
        ->setObjectName(QStringLiteral("okButton"));
}

void SettingTextDialog::submit() {
    // A true result means the field found an error; the dialog then stays open.
    if (_field->validate()) return;
    // The check sees the text as typed, while the result is trimmed: " a b " closes as "a b".
    closeWith(_field->text().trimmed());
}

bool SettingTextDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the editor does the same as the OK button, check included, and goes no further.
    if (watched == _field->editor() && event->type() == QEvent::KeyPress &&
        isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
        submit();
        return true;
    }
    return DialogFrame::eventFilter(watched, event);
}

// ---- Picker and radio list ----------------------------------------------------------------------

SettingPickerDialog::SettingPickerDialog(QString title, QStringList labels, int selected,
                                         std::function<void()> resetAction, bool showFlag, const Translations& texts,
                                         QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingPickerDialog"));
    _choices = fillChoiceDialog(this, title, labels, selected, showFlag);
    // Reset works through the caller's action here, so the picker itself closes with no value.
    addResetButton(this, texts, std::move(resetAction));
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
}

SettingRadioDialog::SettingRadioDialog(QString title, QStringList labels, int selected, const Translations& texts,
                                       QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingRadioDialog"));
    _choices = fillChoiceDialog(this, title, labels, selected, false);
    // Unlike the picker's, this reset closes with a marker, which `showSettingRadio` replaces with
    // the caller's reset value. Cancel gives no value, so the two stay distinct.
    addKeyButton(this, QStringLiteral("common.reset"), texts.common().reset(), [this] { closeWith(kReset); });
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
}

// ---- Slider -------------------------------------------------------------------------------------

SettingsSliderDialog::SettingsSliderDialog(QString title, double value, std::function<void()> resetAction,
                                           std::function<QString(double)> label, const Translations& texts,
                                           QWidget* parent)
    : DialogFrame(parent), _label(std::move(label)) {
    setObjectName(QStringLiteral("settingsSliderDialog"));
    setTitle(title);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(this, &layout);
    layout->setSpacing(8);
    _indicator = new QLabel(body);
    _indicator->setObjectName(QStringLiteral("valueIndicator"));
    _indicator->setTextFormat(Qt::PlainText);
    _indicator->setAlignment(Qt::AlignCenter);
    layout->addWidget(_indicator);
    _slider = new QSlider(Qt::Horizontal, body);
    _slider->setObjectName(QStringLiteral("slider"));
    // The slider counts whole stops, 0 to 60, and `SliderScale` converts them to values, since
    // QSlider handles only integers.
    _slider->setRange(0, SliderScale::divisions);
    _slider->setSingleStep(1);
    _slider->setPageStep(1);
    _slider->setMinimumHeight(kRowHeight);
    // Must stay ahead of the `valueChanged` connection: the value 10 puts the thumb on stop 9, and
    // a connected handler would then replace 10 with 9.85.
    _slider->setValue(SliderScale::stopOf(value));
    _slider->installEventFilter(this);
    setFocusProxy(_slider);
    // The thumb stands at the nearest stop; the value stays as given until the slider moves.
    connect(_slider, &QSlider::valueChanged, this, [this](int stop) { setValue(SliderScale::valueAt(stop)); });
    layout->addWidget(_slider);
    // Shows and stores the exact value given, so OK without moving the slider returns it
    // unchanged. The indicator must already exist.
    setValue(value);
    setBody(body, kMinWidth, kMaxWidth);

    addResetButton(this, texts, std::move(resetAction));
    addButton(toolkitCancelLabel(), [this] { dismiss(); });
    // `_value` is a double, the type `showSettingSlider` checks for.
    addButton(toolkitOkLabel(), [this] { closeWith(_value); })->setObjectName(QStringLiteral("okButton"));
}

void SettingsSliderDialog::setValue(double value) {
    // The only place that stores the value after construction starts, which keeps the indicator's
    // text and the result of OK in step.
    _value = value;
    _indicator->setText(_label ? _label(value) : QString::number(value));
}

bool SettingsSliderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _slider && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down would otherwise lower the value even on a horizontal slider; here it leads on to
        // the next control, as Tab does. Left and Right still move the thumb.
        if (key == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        // Swallowed so that Up neither raises the value nor moves the focus.
        if (key == Qt::Key_Up) return true;
    }
    return DialogFrame::eventFilter(watched, event);
}

// ---- Multi-choice -------------------------------------------------------------------------------

const QStringList& ruleProtocols() {
    // The order here is the order of the rows; each entry is also the name under which its box is
    // found again.
    static const QStringList protocols{QStringLiteral("tls"),  QStringLiteral("http"), QStringLiteral("quic"),
                                       QStringLiteral("stun"), QStringLiteral("dns"),  QStringLiteral("bittorrent")};
    return protocols;
}

SettingCheckboxDialog::SettingCheckboxDialog(QString title, QStringList selected, QHash<QString, QString> labels,
                                             state::Container& container, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingCheckboxDialog"));
    setTitle(title);
    // Captured by reference in the handlers below, as is `container`, so neither may be destroyed
    // while the dialog exists.
    const auto& holder = dialogCheckboxNotifierProvider(selected);
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("protocolList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMaximumHeight(kCheckboxListMaxHeight);
    QVBoxLayout* layout = nullptr;
    QWidget* list = column(area, &layout);
    for (const QString& protocol : ruleProtocols()) {
        auto* box = new QCheckBox(labels.value(protocol, protocol), list);
        box->setObjectName(protocol);
        box->setMinimumHeight(kRowHeight);
        // The handler passes on only which protocol was clicked, not the box's new state; the
        // notifier decides the selection.
        connect(box, &QCheckBox::clicked, this, [&container, &holder, protocol] {
            container.notifier(holder)->update(protocol);
        });
        layout->addWidget(box);
        _rows.append(box);
    }
    area->setWidget(list);
    // Asks for the list's full height up to the cap, so a short list needs no scroll bar: six rows
    // of 48 need 288 of the 300.
    area->setMinimumHeight(std::min(kCheckboxListMaxHeight, list->sizeHint().height()));
    setBody(area, kMinWidth, kMaxWidth, false);
    // Brings the boxes in line with the state after a change, matching each by its object name.
    // This corrects a box whose click the notifier did not take over.
    state::observe(this, container, holder, [this](const std::optional<QStringList>&, const QStringList& now) {
        for (QCheckBox* box : _rows) {
            // Writing the state into a box must not look like a change made by the user, so its
            // signals are held back until the end of the loop step.
            const QSignalBlocker block(box);
            box->setChecked(now.contains(box->objectName()));
        }
    });
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
    // Reads the selection from the state, not from the boxes, at the moment of the click. With
    // nothing ticked the result is an empty list, not a missing value.
    addKeyButton(this, QStringLiteral("common.done"), texts.common().done(), [this, &container, &holder] {
        closeWith(container.read(holder));
    })->setObjectName(QStringLiteral("doneButton"));
}

}  // namespace zarvo::ui
