#pragma once

// What the home page wraps around its body to open the foreign-VPN sheet.

#include "core/state/container.h"

#include <QWidget>

namespace zarvo {

// Holds `child` unchanged and, while it lives, opens the sheet when a connect is refused because of
// another VPN (the refusal is taken up at once, so the next one is seen too) or another VPN took
// the connection over.
class ZarvoVpnGuardListener final : public QWidget {
    Q_OBJECT
public:
    ZarvoVpnGuardListener(state::Container& container, QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return _child; }

private:
    QWidget* _child;
};

}  // namespace zarvo
