#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace zarvo {

// One display's visible area (without panels); either part may be unknown.
struct DisplayArea {
    std::optional<QPointF> position;
    std::optional<QSizeF> size;
};

// How the window first appears.
struct WindowShowOptions {
    QSizeF size;
    bool centred = false;
    QSizeF minimumSize;
};

// The desktop window as the window logic sees it. The widget form drives the app's top-level
// widget; tests record the calls.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    // Sizes the window (centred on the primary display when asked) before it is first shown.
    virtual void prepare(const WindowShowOptions& options) = 0;
    virtual void show() = 0;
    virtual void showMinimized() = 0;
    virtual void focus() = 0;
    virtual void hide() = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void move(QPointF position) = 0;
    virtual QSizeF size() const = 0;
    virtual QPointF position() const = 0;
    virtual std::vector<DisplayArea> displays() const = 0;
    // Whether the desktop shows a system tray now.
    virtual bool trayAvailable() const = 0;
    // Whether the app's icon is docked in a tray, as the tray icon last said (none at first);
    // without it, hiding would leave the app unreachable.
    virtual bool trayIconShown() const = 0;
    virtual void setTrayIconShown(bool shown) = 0;
    // The number shown on the dock icon ("120ms"); nothing on platforms without one.
    virtual void setBadge(const QString& text) = 0;
    // Removes the tray icon, destroys the window and ends the application.
    virtual void destroy() = 0;
};

// Whether a window at `position` with `size` lies within one display's visible area, widened by
// `tolerance` on every side. Displays without a known area are skipped.
bool windowFitsADisplay(QPointF position, QSizeF size, const std::vector<DisplayArea>& displays, qreal tolerance = 10);

}  // namespace zarvo
