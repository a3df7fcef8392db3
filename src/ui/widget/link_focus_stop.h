#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace zarvo::ui {

// Takes the keyboard focus for one link: it reports focus changes and calls `open` on the release
// of Enter, Return, Select or Space (consumed); Tab only moves the focus, and every other key
// passes on. Invisible (no height) unless the caller sizes it.
class LinkFocusStop final : public QWidget {
    Q_OBJECT
public:
    LinkFocusStop(QString key, std::function<void(bool)> onFocus, std::function<void()> open, QWidget* parent = nullptr);

    // Whether a key opens the link.
    static bool opens(int key);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::function<void(bool)> _onFocus;
    std::function<void()> _open;
};

// The colour of a link in a rich label with focus stops: green while its stop has the focus, blue
// otherwise; the tones keep 4.5:1 on the surface of either scheme.
QColor linkColour(bool focused, bool dark);

}  // namespace zarvo::ui
