#pragma once

#include <QWidget>

namespace zarvo {

// The whole window when the start-up fails: a dark, scrolling page with the title, the error
// and the stack trace; both texts can be selected and copied.
class BootErrorScreen : public QWidget {
    Q_OBJECT
public:
    BootErrorScreen(const QString& error, const QString& stackTrace, QWidget* parent = nullptr);
};

}  // namespace zarvo
