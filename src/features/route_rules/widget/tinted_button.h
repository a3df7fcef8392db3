#pragma once

#include <QPushButton>
#include <QString>

namespace zarvo {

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

}  // namespace zarvo
