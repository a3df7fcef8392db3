#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

namespace zarvo {

// A labelled text field: one line (a QLineEdit) or several (a QPlainTextEdit); lays its text out
// right to left when the text is right to left; Enter moves to the next field; `validate()` shows
// the validator's message below the field.
class CustomTextFormField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;
    using OnChanged = std::function<void(const QString&)>;

    struct Options {
        QString initialValue{};
        QString label{};
        QString hint{};
        int maxLines = 1;
        OnChanged onChanged{};
        Validator validator{};
        bool autoCorrect = false;  // desktop keyboards have no autocorrection; kept for callers
        // Keeps the error line's room while there is no error, so that nothing below moves when
        // one appears (forms of several fields).
        bool reserveErrorLine = false;
    };

    explicit CustomTextFormField(Options options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Runs the validator; shows and returns its message, or hides it and returns nothing.
    std::optional<QString> validate();
    // The label and the hint in another language; a message on show is asked for again.
    void setTexts(const QString& label, const QString& hint);
    Qt::LayoutDirection currentTextDirection() const;
    QWidget* editor() const { return _line ? static_cast<QWidget*>(_line) : static_cast<QWidget*>(_multi); }

private:
    void onEdited();

    Options _options;
    QLabel* _label = nullptr;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _multi = nullptr;
    QLabel* _error = nullptr;
};

}  // namespace zarvo
