#pragma once

// The home page's card of the connection country: the chosen country, or while automatic the one
// in use, with its servers and best delay; a tap opens the country picker. Keeps the country guard
// alive while it is shown.

#include "core/state/container.h"
#include "features/tolvane/country/country_texts.h"

#include <QAbstractButton>

class QLabel;

namespace zarvo {

namespace ui {
class ElidedLabel;
}

class AiChip;
class LandmarkFlag;
class PingBadge;

class CountryCard final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CountryCard(state::Container& container, QWidget* parent = nullptr);

    const CountryCardText& shown() const { return _shown; }
    QString title() const;
    QString status() const;
    LandmarkFlag* flag() const { return _flag; }
    // Null while hidden.
    PingBadge* badge() const;
    AiChip* chip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present();

    state::Container& _container;
    CountryCardText _shown;
    LandmarkFlag* _flag = nullptr;
    QLabel* _autoCircle = nullptr;
    ui::ElidedLabel* _title = nullptr;
    AiChip* _chip = nullptr;
    QLabel* _status = nullptr;
    PingBadge* _badge = nullptr;
};

}  // namespace zarvo
