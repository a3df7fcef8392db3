#pragma once

#include <QWidget>

namespace zarvo {

// The settings list's always-on VPN entry. Only a mobile system keeps a VPN on by itself; a
// desktop has no such switch, so here the entry holds its place in the list and shows nothing.
class AlwaysOnVpnTile final : public QWidget {
    Q_OBJECT
public:
    explicit AlwaysOnVpnTile(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {0, 0}; }
};

}  // namespace zarvo
