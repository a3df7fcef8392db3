/*
 * Builds a form field around exactly one editor: the constructor makes either a one-line or a
 * multi-line widget, the other pointer stays null, and later calls branch on which one exists.
 * Edits pass through onEdited(), which works out the text direction again and then reports the new
 * text. An error label under the editor stays hidden until validate() gets a message from the
 * validator.
 */
#include "ui/custom_text_form_field.h"

#include "utils/text_direction.h"

#include <QFontMetrics>
#include <QVBoxLayout>

namespace zarvo {

CustomTextFormField::CustomTextFormField(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (!_options.label.isEmpty()) {
        _label = new QLabel(_options.label, this);
        _label->setTextFormat(Qt::PlainText);
        layout->addWidget(_label);
    }
    if (_options.maxLines <= 1) {
        _line = new QLineEdit(_options.initialValue, this);
        _line->setObjectName(QStringLiteral("field"));
        _line->setPlaceholderText(_options.hint);
        connect(_line, &QLineEdit::textEdited, this, &CustomTextFormField::onEdited);
        connect(_line, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        layout->addWidget(_line);
    } else {
        _multi = new QPlainTextEdit(_options.initialValue, this);
        _multi->setObjectName(QStringLiteral("field"));
        _multi->setPlaceholderText(_options.hint);
        _multi->setTabChangesFocus(true);
        const int lineHeight = QFontMetrics(_multi->font()).lineSpacing();
        // The height is fixed by the line count: a line spacing of 20 and maxLines of 3 give 20 *
        // 3 + 12 = 72 pixels.
        _multi->setFixedHeight(lineHeight * _options.maxLines + 12);
        connect(_multi, &QPlainTextEdit::textChanged, this, &CustomTextFormField::onEdited);
        layout->addWidget(_multi);
    }
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("fieldError"));
    _error->setTextFormat(Qt::PlainText);
    if (_options.reserveErrorLine) {
        QSizePolicy keep = _error->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        _error->setSizePolicy(keep);
        // The label has no text yet, so the room it keeps needs a floor of one text line.
        _error->setMinimumHeight(_error->fontMetrics().height());
    }
    _error->hide();
    layout->addWidget(_error);
    editor()->setLayoutDirection(currentTextDirection());
}

QString CustomTextFormField::text() const { return _line ? _line->text() : _multi->toPlainText(); }

void CustomTextFormField::setText(const QString& text) {
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
    // Needed for the one-line editor, whose textEdited signal stays silent on setText().
    editor()->setLayoutDirection(currentTextDirection());
}

Qt::LayoutDirection CustomTextFormField::currentTextDirection() const {
    // Text that yields no direction takes this widget's own, not the editor's, so a direction set
    // earlier on the editor is not fed back.
    return fieldTextDirection(text()).value_or(layoutDirection());
}

std::optional<QString> CustomTextFormField::validate() {
    std::optional<QString> message = _options.validator ? _options.validator(text()) : std::nullopt;
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    return message;
}

void CustomTextFormField::setTexts(const QString& label, const QString& hint) {
    if (_label) _label->setText(label);
    if (_line) _line->setPlaceholderText(hint);
    if (_multi) _multi->setPlaceholderText(hint);
    // isHidden() is the label's own flag, so a message set while the window is off screen is still
    // refreshed.
    if (!_error->isHidden()) validate();
}

void CustomTextFormField::onEdited() {
    editor()->setLayoutDirection(currentTextDirection());
    if (_options.onChanged) _options.onChanged(text());
}

}  // namespace zarvo
