#pragma once

// The inbound page's row for sharing the local proxy with other devices on the local network: the
// switch of LAN access, the password (a tap edits it) and, while LAN access is on, the buttons
// that copy the SOCKS link or show it as a QR code. The link is made afresh for every press from
// the address the core reports, the mixed port and the password.
//
// Switching LAN access on while no password is set asks first: the proxy would be open to every
// device on the network.

#include "features/common/widget/pref_tile.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;

namespace zarvo {

class LanSharingPreferenceWidget final : public PrefTile {
    Q_OBJECT
public:
    explicit LanSharingPreferenceWidget(state::Container& container, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return _switch; }
    QPushButton* copyLinkButton() const { return _copy; }
    QPushButton* qrButton() const { return _qr; }
    QLabel* passwordLine() const { return _password; }

    QCoro::Task<> editPassword();
    QCoro::Task<> switchTo(bool on);
    QCoro::Task<> copyLink();
    QCoro::Task<> showQrCode();

protected:
    void refresh() override;

private:
    QCheckBox* _switch = nullptr;
    QLabel* _password = nullptr;
    QWidget* _buttons = nullptr;
    QPushButton* _copy = nullptr;
    QPushButton* _qr = nullptr;
};

}  // namespace zarvo
