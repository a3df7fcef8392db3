#pragma once

// The top layer of the window: at most one short notice (toast), at the bottom centre.

#include <QPointer>
#include <QWidget>

namespace zarvo::ui {

// Holds the notice on screen, above the dialogs and sheets. It stands only where the notice is, so
// the rest of the window keeps its input; hidden while no notice shows.
class NoticeLayer final : public QWidget {
    Q_OBJECT
public:
    // The notice's distance from the window's edges: left, top, right, bottom.
    static constexpr QMargins kMargins{16, 0, 16, 80};

    explicit NoticeLayer(QWidget* window);

    // Shows `notice` (the layer takes it) in place of the one on screen, which is deleted.
    void show(QWidget* notice);
    // Removes `notice` if it is the one on screen (a later notice stays).
    void remove(QWidget* notice);
    QWidget* current() const { return _current; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QPointer<QWidget> _current;
};

}  // namespace zarvo::ui
