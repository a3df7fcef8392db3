#pragma once

#include "features/tolvane/country/zarvo_country.h"
#include "features/tolvane/widget/landmark_card.h"
#include "ui/widget/long_press.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QTimer;

namespace zarvo {

// The round flag of a country (a globe for a code that is not two letters). With the mouse on it,
// or after a press held for half a second (then for 5 s), it shows its landmark card next to it;
// countries without a landmark show nothing. A short press is passed on as `tapped`.
class LandmarkFlag final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress{500};
    static constexpr std::chrono::milliseconds kLongPressShow{5000};
    static constexpr std::chrono::milliseconds kFadeIn{160};

    // The long press is timed on `scheduler`.
    LandmarkFlag(const ZarvoCountry& country, int size, QWidget* parent = nullptr,
                 state::Scheduler& scheduler = state::Scheduler::system());
    ~LandmarkFlag() override;

    void setCountry(const ZarvoCountry& country);
    const ZarvoCountry& country() const { return _country; }
    bool showsGlobe() const { return _country.code.size() != 2; }
    // The card on screen, or null.
    LandmarkCard* card() const { return _card; }
    // Whether a hide is pending, and in how long it was set to run.
    bool hidePending() const;
    int hideInterval() const;

    // Shows the card (nothing for a country without a landmark); with `autoHide`, hides it after
    // that time; a new show cancels the pending hide.
    void showCard(std::optional<std::chrono::milliseconds> autoHide = std::nullopt);
    void hideCard();

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCard();

    ZarvoCountry _country;
    int _size;
    QTimer* _hideTimer;
    ui::LongPress _press;
    QPointer<LandmarkCard> _card;
    QPointer<QWidget> _catcher;  // after a long press: a tap anywhere in the window hides the card
};

}  // namespace zarvo
