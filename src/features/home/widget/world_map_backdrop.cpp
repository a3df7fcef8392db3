#include "features/home/widget/world_map_backdrop.h"

#include "ui/assets.h"
#include "ui/theme/palette_scheme.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace zarvo {

namespace {

// The last image rendered by any page, with its width and tint (used on the GUI thread only).
struct LastRendered {
    QImage image;
    int width = 0;
    bool dark = false;
};
LastRendered& lastRendered() {
    static LastRendered last;
    return last;
}

// The one worker thread the maps are rendered on: every image is made and freed in the same memory
// arena, where several pool threads would each keep the freed images of a resize resident.
// Its destructor, at the program's end, waits for a render still running.
QThreadPool& mapWorker() {
    static QThreadPool pool;
    static const bool single = (pool.setMaxThreadCount(1), true);
    (void)single;
    return pool;
}

// The map, twice as wide as high, `width` wide and tinted for the theme. Safe on any thread.
QImage renderMap(int width, bool dark) {
    const QColor tint = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark).mapTint;
    return ui::Assets::images::worldMap.image(width, width / 2, tint);
}

}  // namespace

WorldMapBackdrop::WorldMapBackdrop(QWidget* page)
    : QObject(page), _page(page), _quiet(new QTimer(this)), _watcher(new QFutureWatcher<QImage>(this)) {
    const LastRendered& last = lastRendered();
    _image = last.image;
    _key = {last.width, last.dark};
    _quiet->setSingleShot(true);
    _quiet->setInterval(kQuietMs);
    connect(_quiet, &QTimer::timeout, this, [this] {
        if (!_rendering && !(_wanted == _key)) startRender(_wanted);
    });
    connect(_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        if (!_rendering) return;
        _key = *_rendering;
        _rendering.reset();
        _image = _watcher->future().resultCount() > 0 ? _watcher->result() : QImage();
        lastRendered() = {_image, _key.width, _key.dark};
        _page->update();
    });
}

// A render still running ends on its worker; the watcher, a child, goes with this object, so its
// image reaches nothing.
WorldMapBackdrop::~WorldMapBackdrop() = default;

void WorldMapBackdrop::waitForRenders() { mapWorker().waitForDone(); }

WorldMapBackdrop::Key WorldMapBackdrop::keyFor(const QRect& area, bool dark) {
    // Wide enough to cover the area: the map is twice as wide as high.
    return {std::max(area.width(), area.height() * 2), dark};
}

void WorldMapBackdrop::paint(QPainter& painter, const QRect& area, bool dark) {
    const Key wanted = keyFor(area, dark);
    ask(wanted);
    if (_image.isNull()) return;
    const QSize size(wanted.width, wanted.width / 2);
    const QPoint at(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    if (_image.size() == size) {
        painter.drawImage(at, _image);
    } else {
        // A stand-in until the exact size is rendered (scaled without smoothing: a faint
        // background for a moment, painted at every resize step).
        painter.drawImage(QRect(at, size), _image);
    }
}

void WorldMapBackdrop::ask(Key wanted) {
    _wanted = wanted;
    if (wanted == _key) {
        _settled = true;
        return;
    }
    if (_rendering) return;  // a render that ends repaints the page, which asks again
    // A page not yet shown at its size, or a new theme, is rendered at once; a new size after a
    // quiet time.
    if (!_settled || wanted.dark != _key.dark) {
        _quiet->stop();
        startRender(wanted);
    } else if (!_quiet->isActive()) {
        _quiet->start();
    }
}

void WorldMapBackdrop::resized() {
    if (_quiet->isActive()) _quiet->start();
}

bool WorldMapBackdrop::ready(const QRect& area, bool dark) const {
    return !_rendering && _key == keyFor(area, dark);
}

void WorldMapBackdrop::startRender(Key key) {
    _rendering = key;
    auto promise = std::make_shared<QPromise<QImage>>();
    _watcher->setFuture(promise->future());
    promise->start();
    // The worker holds only its own values: the promise and the key.
    mapWorker().start([promise, key] {
        promise->addResult(renderMap(key.width, key.dark));
        promise->finish();
    });
}

}  // namespace zarvo
