#pragma once

// A modal bottom sheet on the overlay layer.

#include "ui/overlay/overlay_panel.h"

class QVBoxLayout;
class QString;

class QEvent;

namespace zarvo::ui {

// At the bottom edge, at most 456 wide, on the scheme's surface with the two top corners rounded
// (radius 32) and the bottom ones square. A scroll-controlled sheet may grow to the window's full
// height; the others stop at 9/16 of it. Its content is padded at the bottom by the on-screen
// keyboard's height (none on the desktop).
class BottomSheet : public OverlayPanel {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 456;
    static constexpr int kCornerRadius = 32;

    explicit BottomSheet(bool scrollControlled, QWidget* parent = nullptr);

    bool scrollControlled() const { return _scrollControlled; }
    // The layout the content goes in.
    QVBoxLayout* content() const { return _content; }
    // A header row at the top: the title and a button (`closeText`) that closes the sheet.
    void setHeader(const QString& title, const QString& closeText);

    int preferredWidth(int available) const override;
    int maximumHeightIn(int available) const override;

protected:
    // The handle the sheet is dragged by (`height` high, a grip in its middle), its events
    // filtered by the sheet; the caller places it.
    QWidget* makeDragHandle(int height);

    // The sheet and everything in it are clipped to its shape: content that fills its background
    // (a page, a stack) cannot square the rounded corners.
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _scrollControlled;
    QVBoxLayout* _content;
};

// The share of the window's height a sheet takes while its handle is dragged: up grows it, down
// shrinks it, within [min, max].
class SheetDrag {
public:
    SheetDrag(double share, double min, double max) : _share(share), _min(min), _max(max) {}
    double share() const { return _share; }
    // Follows a press, move or release of the handle; true when the share changed. Other events
    // are not the drag's (see `isDragEvent`).
    bool follow(const QEvent* event, int available);
    static bool isDragEvent(const QEvent* event);

private:
    double _share;
    double _min;
    double _max;
    int _from = -1;
    double _shareFrom = 0;
};

}  // namespace zarvo::ui
