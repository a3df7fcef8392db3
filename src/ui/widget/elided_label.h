#pragma once

#include <QString>
#include <QWidget>

namespace zarvo::ui {

// One line of plain text at the leading edge (the right one in a right-to-left layout), cut with an
// ellipsis at the end when it does not fit. The font comes from the stylesheet role set on it, like
// a label's.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    // The text as it is drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

}  // namespace zarvo::ui
