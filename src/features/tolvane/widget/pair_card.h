#pragma once

#include "core/state/container.h"
#include "features/tolvane/data/tolvane_files.h"

#include <QWidget>

#include <memory>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace zarvo {

class PairingPoller;

// Shows the bot's pairing link as a button and a QR code, and polls the service every 3 seconds
// until a key arrives; then runs the profile step once.
class PairCard final : public QWidget {
    Q_OBJECT
public:
    explicit PairCard(state::Container& container, QWidget* parent = nullptr);
    ~PairCard() override;

    QString link() const { return _link; }
    bool opened() const { return _opened; }
    bool keyReceived() const { return _keyReceived; }
    QPushButton* openButton() const { return _open; }
    const PairingPoller& poller() const { return *_poller; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void keyArrived();
    void refresh();

    state::Container& _container;
    QBoxLayout* _body = nullptr;
    PairIds _ids;
    QString _link;
    bool _opened = false;
    bool _keyReceived = false;
    QLabel* _text = nullptr;
    QPushButton* _open = nullptr;
    QWidget* _waiting = nullptr;
    std::shared_ptr<PairingPoller> _poller;
};

}  // namespace zarvo
