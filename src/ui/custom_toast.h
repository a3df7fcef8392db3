#pragma once

#include "core/notification/alert_type.h"

#include <QFrame>
#include <QString>

#include <chrono>

class QLabel;

namespace zarvo {

// A short notice: a message, its kind, an icon glyph and how long it stays.
struct CustomToast {
    QString message;
    AlertType type = AlertType::info;
    QString icon;
    std::chrono::milliseconds duration = std::chrono::seconds(3);

    // An error notice of 5 seconds.
    static CustomToast error(QString message);
    // A success notice of 3 seconds.
    static CustomToast success(QString message);

    bool operator==(const CustomToast&) const = default;
};

// The notice's look: the icon (coloured by kind), a gap of 8 pixels and the message, which may
// wrap, on a box with rounded corners and padding of 12 by 6 pixels.
class CustomToastView final : public QFrame {
    Q_OBJECT
public:
    explicit CustomToastView(const CustomToast& toast, QWidget* parent = nullptr);
    QLabel* iconLabel() const { return _icon; }
    QLabel* messageLabel() const { return _message; }
    QSize sizeHint() const override;

private:
    QLabel* _icon;
    QLabel* _message;
};

}  // namespace zarvo
