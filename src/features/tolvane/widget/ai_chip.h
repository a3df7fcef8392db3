#pragma once

#include <QWidget>

namespace zarvo {

// "AI" with a sparkle (AI services accept the country's addresses) or a block sign.
class AiChip final : public QWidget {
    Q_OBJECT
public:
    explicit AiChip(bool aiFriendly, QWidget* parent = nullptr);
    void setAiFriendly(bool aiFriendly);
    bool aiFriendly() const { return _friendly; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    bool _friendly;
};

}  // namespace zarvo
