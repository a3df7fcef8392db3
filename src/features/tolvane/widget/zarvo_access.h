#pragma once

// The edition's access views: the pairing card, the expired-access card, the notice that shows
// the one that helps (in place of the profile tile on the home page), the banner under it, and the
// settings tile that opens payment in the bot.

#include "core/state/container.h"
#include "features/common/widget/general_pref_tiles.h"
#include "features/tolvane/data/tolvane_files.h"
#include "features/tolvane/model/zarvo_access.h"

#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace zarvo {

class PairingPoller;
class ProfileStepButton;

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

// The key has expired: pay in the bot, then check again.
class ExpiredCard final : public QWidget {
    Q_OBJECT
public:
    explicit ExpiredCard(state::Container& container, QWidget* parent = nullptr);
    QPushButton* payButton() const { return _pay; }
    ProfileStepButton* checkButton() const { return _check; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Side by side when they fit, one above the other when the card is narrower than both.
    void wrapButtons();

    QWidget* _buttons = nullptr;
    QPushButton* _pay = nullptr;
    ProfileStepButton* _check = nullptr;
};

// Follows the access state: the pairing card while a key is needed, the expired card when the key
// has expired, the no-server notice otherwise.
class ZarvoAccessNotice final : public QWidget {
    Q_OBJECT
public:
    explicit ZarvoAccessNotice(state::Container& container, QWidget* parent = nullptr);
    QWidget* content() const { return _content; }

private:
    void present(ZarvoAccess access);

    state::Container& _container;
    std::optional<ZarvoAccess> _shown;
    QWidget* _content = nullptr;
};

// The expired card while the key has expired; otherwise nothing, taking no room.
class ZarvoAccessBanner final : public QWidget {
    Q_OBJECT
public:
    explicit ZarvoAccessBanner(state::Container& container, QWidget* parent = nullptr);
    ExpiredCard* card() const { return _card; }

private:
    state::Container& _container;
    ExpiredCard* _card = nullptr;
};

// "Payment and renewal": opens the bot's payment link.
class PayInBotTile final : public PrefTile {
    Q_OBJECT
public:
    explicit PayInBotTile(state::Container& container, QWidget* parent = nullptr);

protected:
    void refresh() override;
};

// Opens a link of the service's bot in its outside application.
void openBotLink(const QString& link);

}  // namespace zarvo
