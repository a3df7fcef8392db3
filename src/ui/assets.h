#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <optional>

namespace zarvo::ui {

// One vector picture of the app's assets.
class SvgGenImage {
public:
    explicit constexpr SvgGenImage(const char16_t* path) : _path(path) {}
    QString path() const { return QString::fromUtf16(_path); }
    // The picture scaled to fit inside the box without cropping, centred; a missing side follows
    // the picture's own proportions. With `colorFilter`, every drawn pixel takes that colour.
    QPixmap svg(std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                std::optional<QColor> colorFilter = std::nullopt) const;
    // The same picture as an image, which unlike a pixmap may be made on any thread.
    QImage image(std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                 std::optional<QColor> colorFilter = std::nullopt) const;

private:
    const char16_t* _path;
};

// The index of the app's pictures (drawn for Zarvo, compiled into the program).
namespace Assets {
namespace images {
inline constexpr SvgGenImage logo{u":/assets/images/logo.svg"};
// The logo's outline alone, drawn to be tinted.
inline constexpr SvgGenImage logoMark{u":/assets/images/logo_mark.svg"};
// A dotted map of the world, drawn to be tinted.
inline constexpr SvgGenImage worldMap{u":/assets/images/world_map.svg"};
inline constexpr SvgGenImage trayIcon{u":/assets/images/tray_icon.svg"};
inline constexpr SvgGenImage trayIconConnected{u":/assets/images/tray_icon_connected.svg"};
inline constexpr SvgGenImage trayIconDisconnected{u":/assets/images/tray_icon_disconnected.svg"};
inline constexpr SvgGenImage trayIconDark{u":/assets/images/tray_icon_dark.svg"};
}  // namespace images
}  // namespace Assets

}  // namespace zarvo::ui
