#pragma once

#include <QWidget>

class QLabel;

namespace zarvo {

// Fills the rest of a scrolling page with a centred icon, a gap of 16 and the message (the label
// "errorText"). The icon is one of the theme's, drawn in the text colour and following theme changes.
class SliverErrorBodyPlaceholder : public QWidget {
    Q_OBJECT
public:
    SliverErrorBodyPlaceholder(const QString& message, const QString& icon, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);

private:
    QLabel* _text = nullptr;
};

}  // namespace zarvo
