#pragma once

#include "core/logger/logger.h"
#include "core/state/container.h"

#include "v2/tcore/core.pb.h"

#include <QFrame>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace zarvo {

class IPCountryFlag;
class IPText;
class Translations;
class UnknownIPText;
namespace ui {
class ElidedLabel;
}

// The home page's card of the outbound that carries the traffic: its flag (a tap tests the delay
// and opens the outbound's details), its name, its exit address and its type; a tap elsewhere
// opens the proxies page. It shows nothing, and takes no space, unless the connection is connected
// and an active outbound is known.
class ActiveProxyFooter final : public QFrame, private log::InfraLogger<ActiveProxyFooter> {
    Q_OBJECT
public:
    struct Options {
        // Opens the details of an outbound (the proxy information dialog).
        std::function<void(const tcore::OutboundInfo&)> showProxyInfo;
        // Opens the proxies page.
        std::function<void()> openProxies;
    };

    ActiveProxyFooter(state::Container& container, Options options, QWidget* parent = nullptr);

    // The outbound on the card (the empty record while none is shown).
    const tcore::OutboundInfo& outbound() const { return _outbound; }
    QToolButton* flagButton() const { return _flagButton; }
    IPCountryFlag* flag() const { return _flag; }
    // The exit address view: an IPText, or an UnknownIPText for an outbound without an address.
    IPText* ipText() const { return _ipText; }
    UnknownIPText* unknownIpText() const { return _unknownIp; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void retranslate();
    void showAddress(const QString& address);
    // Runs the throttled delay test while the card is on screen.
    void testDelay();

    state::Container& _container;
    Options _options;
    std::shared_ptr<const Translations> _texts;
    tcore::OutboundInfo _outbound;
    QToolButton* _flagButton = nullptr;
    IPCountryFlag* _flag = nullptr;
    ui::ElidedLabel* _title = nullptr;
    QWidget* _addressSlot = nullptr;
    IPText* _ipText = nullptr;
    UnknownIPText* _unknownIp = nullptr;
    ui::ElidedLabel* _type = nullptr;
    QLabel* _arrow = nullptr;
};

}  // namespace zarvo
