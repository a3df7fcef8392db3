#pragma once

#include <QImage>
#include <QObject>

#include <optional>

class QPainter;
class QRect;
class QTimer;
class QWidget;
template <typename T>
class QFutureWatcher;

namespace zarvo {

// The faint world map behind the home page's body. Rendering it (a vector picture of 1,196 dots)
// takes longer than a frame, so it is rendered into an image on a worker thread (one for all pages,
// so that the freed images of a resize stay in one memory arena), for the width that covers the
// page and the theme's tint. Until the image for the current size and theme is there, the last one
// is painted scaled to the size (nothing before the first). After a resize the exact size is
// rendered once the size has stayed put for `kQuietMs`; a new page or a theme change renders at
// once. The last image is kept for the process, so a page made again paints the map in its first
// frame.
class WorldMapBackdrop final : public QObject {
    Q_OBJECT
public:
    // `page` is repainted when an image arrives; the backdrop goes with it (a render still running
    // then finishes on its worker and is dropped).
    explicit WorldMapBackdrop(QWidget* page);
    ~WorldMapBackdrop() override;

    // Paints the map at the painter's opacity covering `area`, centred and cut at the sides or the
    // bottom, tinted for a `dark` or light theme; asks for the exact image when it is not there.
    void paint(QPainter& painter, const QRect& area, bool dark);
    // Restarts the quiet time while the page is being resized.
    void resized();
    // Whether the image for `area`'s size and the theme is the one painted.
    bool ready(const QRect& area, bool dark) const;

    // Blocks until the renders still running (of any page) have ended; their results are then
    // queued for the pages still there.
    static void waitForRenders();

    // How long the size must stay put before the exact size is rendered.
    static constexpr int kQuietMs = 150;

private:
    struct Key {
        int width = 0;
        bool dark = false;
        bool operator==(const Key&) const = default;
    };
    static Key keyFor(const QRect& area, bool dark);
    void ask(Key wanted);
    void startRender(Key key);

    QWidget* _page;
    QImage _image;
    Key _key;
    // Whether this page has painted the exact image once (later sizes wait for the quiet time).
    bool _settled = false;
    Key _wanted;
    std::optional<Key> _rendering;
    QTimer* _quiet;
    QFutureWatcher<QImage>* _watcher;
};

}  // namespace zarvo
