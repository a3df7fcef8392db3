#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace zarvo {

class TintedButton;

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

}  // namespace zarvo
