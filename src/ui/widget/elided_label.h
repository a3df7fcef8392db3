#pragma once

#include <QString>
#include <QWidget>

class QPainter;

namespace zarvo::ui {

// Draws `text` on one line in `area` with the painter's font and pen, cut with an ellipsis at its
// end when it does not fit. The line stands at the start side of `layoutDirection` (the right in a
// right-to-left layout); the text itself runs in `textDirection`, by default the direction of its
// first letter, so a Latin name in a right-to-left page keeps its ellipsis after its last letter.
void drawElidedLine(QPainter& painter, const QRect& area, const QString& text, Qt::LayoutDirection layoutDirection,
                    Qt::LayoutDirection textDirection = Qt::LayoutDirectionAuto);

// One line of plain text, cut with an ellipsis at the end when it does not fit, at the start side
// of the layout direction. The font comes from the stylesheet role set on it, like a label's.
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
