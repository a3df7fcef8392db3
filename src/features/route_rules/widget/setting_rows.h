#pragma once

// The rows of the rule editor (a text, one choice, a set of choices, a list of texts, a divider)
// and the sideways-scrolling strip of small chips that shows a list of values. A row shows its
// value and, when tapped, opens its dialog; it never writes anything itself: the result goes to
// its on-changed callback.

#include "core/state/container.h"

#include <QHash>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace zarvo::ui {
class ElidedLabel;
}

namespace zarvo {

// One chip: a plain value, or a key and its value.
struct ChipValue {
    std::optional<QString> key;
    QString value;
    bool operator==(const ChipValue&) const = default;
};

// A chip's text for `text`: shortened to its first 10 characters, "..." and its last 10 when
// `shorten` is set and it is longer than 20; then replaced by its entry in `texts`, if any.
QString chipText(const QString& text, bool shorten, const QHash<QString, QString>& texts);

// A chip's display text as a whole: "key | value" for a pair, else the value.
QString chipLabel(const ChipValue& chip, bool shorten, const QHash<QString, QString>& texts);

// A push button whose icon (by name) takes the button's text colour, again after each change of
// the style or the palette.
class TintedButton : public QPushButton {
public:
    explicit TintedButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    void setIconName(const QString& name, int size = 24);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();
    QString _icon;
    int _size = 24;
};

// A row of chips, 32 high, scrolled sideways, with a back button at its start while it can scroll
// back and a forward button at its end while it can scroll forward (each moves it by 150 pixels).
class SettingDetailChips final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kStep = 150;

    explicit SettingDetailChips(QWidget* parent = nullptr);

    void setValues(const std::vector<ChipValue>& values, const QHash<QString, QString>& texts, bool shorten);
    QStringList chipTexts() const;

    bool canScrollBack() const { return _canBack; }
    bool canScrollForward() const { return _canForward; }
    void scrollToStart();
    void scrollToEnd();
    // Jumps back to the start when scrolled away from it.
    void jumpToStart();
    QScrollArea* area() const { return _area; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateFlags();
    void animateTo(int target);
    void placeButtons();
    void changeEvent(QEvent* event) override;

    QScrollArea* _area = nullptr;
    QWidget* _row = nullptr;
    QHBoxLayout* _rowLayout = nullptr;
    TintedButton* _back = nullptr;
    TintedButton* _forward = nullptr;
    // Owned by the strip and reused (never deleted while the strip lives).
    QVariantAnimation* _animation = nullptr;
    std::vector<QLabel*> _chips;
    bool _canBack = false;
    bool _canForward = true;
};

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

// A text; the text dialog (which refuses an empty text) returns the new one.
class SettingText final : public SettingRow {
    Q_OBJECT
public:
    SettingText(state::Container& container, QString title, QWidget* parent = nullptr);
    void setValue(const QString& value, const QString& emptyText);
    std::function<void(QString)> onChanged;

private:
    state::Container& _container;
    QString _value;
};

// One value of a choice set, by name; the radio dialog returns the chosen one, or the default for
// its reset button.
class SettingRadio final : public SettingRow {
    Q_OBJECT
public:
    SettingRadio(state::Container& container, QString title, QStringList options, QString defaultValue,
                 QWidget* parent = nullptr);
    void setValue(const QString& selected, const QHash<QString, QString>& texts);
    std::function<void(QString)> onChanged;

private:
    state::Container& _container;
    QStringList _options;
    QString _default;
    QString _selected;
    QHash<QString, QString> _texts;
};

// A set of choice values, by name, in the order chosen; the multiple-choice dialog returns the
// new set.
class SettingCheckbox final : public SettingRow {
    Q_OBJECT
public:
    SettingCheckbox(state::Container& container, QString title, QWidget* parent = nullptr);
    void setValues(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText);
    std::function<void(QStringList)> onChanged;

    // The subtitle: the values' texts joined by ", ", or the texts' entry for the empty name (else
    // `emptyText`) for none.
    static QString joined(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText);

private:
    state::Container& _container;
    QStringList _selected;
    QHash<QString, QString> _texts;
};

// A list of texts: the title with the count at its end and, while there are values, their chips.
// A tap runs `onTap`.
class SettingGenericList final : public SettingRow {
    Q_OBJECT
public:
    SettingGenericList(QString title, bool shortenValues, QWidget* parent = nullptr);
    void setValues(const QStringList& values);
    SettingDetailChips* chips() const { return _chips; }
    QString countText() const;

private:
    bool _shorten;
    QLabel* _count = nullptr;
    SettingDetailChips* _chips = nullptr;
};

// A line between groups of rows; with a title, the title stands in its middle behind a warning sign.
class SettingDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SettingDivider(QWidget* parent = nullptr);
    SettingDivider(const QString& title, QWidget* parent);
};

}  // namespace zarvo
