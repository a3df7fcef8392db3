#pragma once

// The sheet that explains why connecting was refused while another VPN holds the network.

#include "core/model/foreign_vpn.h"
#include "core/state/container.h"
#include "ui/overlay/bottom_sheet.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace zarvo {

class ZarvoVpnGuard;

// Why the sheet opens: another VPN found before connecting, another VPN took the connection over,
// or the advice to make this app the always-on VPN.
enum class ZarvoGuardReason { preflight, revoked, setup };
// "ZarvoGuardReason.preflight", ...
QString toString(ZarvoGuardReason reason);

// Shows the sheet on the window's overlay and completes when it closes; while one is open, it
// returns at once and shows nothing.
QCoro::Task<> showForeignVpnSheet(state::Container& container, ZarvoForeignVpnInfo info, ZarvoGuardReason reason);
// Whether a foreign-VPN sheet is on screen.
bool foreignVpnSheetOpen();

// The sheet. It checks again when it opens and each time the app becomes active again.
class ForeignVpnSheet final : public ui::BottomSheet {
    Q_OBJECT
public:
    ForeignVpnSheet(state::Container& container, ZarvoForeignVpnInfo info, ZarvoGuardReason reason,
                    QWidget* parent = nullptr);

    const ZarvoForeignVpnInfo& info() const { return _info; }
    bool checking() const { return _checking; }
    // Another VPN counts as present: active, or another app is the always-on VPN.
    bool otherVpnPresent() const { return _info.active || _info.alwaysOnForeign; }
    // Looks again (nothing while a look runs).
    void refresh();

private:
    void present();
    void connectZarvo(bool force);

    state::Container& _container;
    std::shared_ptr<ZarvoVpnGuard> _guard;
    ZarvoGuardReason _reason;
    ZarvoForeignVpnInfo _info;
    bool _checking = false;
    QWidget* _spinner = nullptr;
    QLabel* _body = nullptr;
    QLabel* _found = nullptr;
    QWidget* _connectRow = nullptr;
    QPushButton* _connect = nullptr;
    QPushButton* _force = nullptr;
};

}  // namespace zarvo
