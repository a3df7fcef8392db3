#pragma once

// The rows of the rule editor (a text, one choice, a set of choices, a list of texts) share this
// frame. A row shows its value and, when tapped, opens its dialog; it never writes anything
// itself: the result goes to its on-changed callback.

#include <QPushButton>
#include <QString>

class QLabel;

namespace zarvo {

namespace ui {
class ElidedLabel;
}

// The common frame of a tappable row: a title and, below it, a subtitle (or, at its end, a
// trailing text). Activated by click, Enter or Space.
class SettingRow : public QPushButton {
    Q_OBJECT
public:
    explicit SettingRow(QString title, QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;
    void setTitle(const QString& title);
    // As tall as its content (a push button's own hint ignores its layout), 48 at least.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void setSubtitleText(const QString& text);
    void changeEvent(QEvent* event) override;
    void alignTexts();
    QLabel* _title = nullptr;
    ui::ElidedLabel* _subtitle = nullptr;
};

}  // namespace zarvo
