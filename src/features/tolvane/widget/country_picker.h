#pragma once

// The country views' pieces: the round flag that shows its landmark card, the delay badge, the AI
// chip, the selectable tile, the picker sheet and the settings tile that opens it. Their texts are
// Russian in every language of the app, so they read left to right everywhere.

#include "core/state/container.h"
#include "features/common/widget/general_pref_tiles.h"
#include "features/tolvane/country/country_texts.h"
#include "features/tolvane/country/zarvo_country.h"
#include "ui/overlay/bottom_sheet.h"
#include "ui/widget/long_press.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace zarvo {

namespace ui {
class ElidedLabel;
class ProgressRing;
}  // namespace ui

// The colour of a delay: muted before a measurement, green below 150, orange below 400, the error
// colour from 400 (no answer included).
QColor pingColor(const QPalette& palette, int ms);

// The automatic choice's sign: a bolt on a primary-container circle `size` wide.
QLabel* autoCircle(int size, QWidget* parent);

// The packaged picture of a country's landmark (a resource, else a file next to the program), or a
// null picture.
QPixmap landmarkPicture(const ZarvoCountry& country);

// The card a flag shows: the landmark's picture (or the flag emoji on a plain ground), the
// country's name and the landmark's caption. It lies over the window and takes no input.
class LandmarkCard final : public QWidget {
    Q_OBJECT
public:
    LandmarkCard(const ZarvoCountry& country, QWidget* parent);
    const ZarvoCountry& country() const { return _country; }
    QString caption() const;
    // Whether the picture frame shows the flag emoji in place of a picture.
    bool showsEmoji() const { return _picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZarvoCountry _country;
    QPixmap _picture;
    QLabel* _name = nullptr;
    QLabel* _caption = nullptr;
};

// The round flag of a country (a globe for a code that is not two letters). With the mouse on it,
// or after a press held for half a second (then for 5 s), it shows its landmark card next to it;
// countries without a landmark show nothing. A short press is passed on as `tapped`.
class LandmarkFlag final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress{500};
    static constexpr std::chrono::milliseconds kLongPressShow{5000};
    static constexpr std::chrono::milliseconds kFadeIn{160};

    LandmarkFlag(const ZarvoCountry& country, int size, QWidget* parent = nullptr);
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

// A delay as a pill: signal bars and the delay's text in the delay's colour.
class PingBadge final : public QWidget {
    Q_OBJECT
public:
    PingBadge(int ms, bool compact, QWidget* parent = nullptr);
    void setDelay(int ms);
    int delay() const { return _ms; }
    QString text() const { return pingText(_ms); }
    int level() const { return signalLevel(_ms); }
    QColor color() const { return pingColor(palette(), _ms); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;
    int _ms;
    bool _compact;
};

// "AI" with a sparkle (AI services accept the country's addresses) or a block sign.
class AiChip final : public QWidget {
    Q_OBJECT
public:
    explicit AiChip(bool aiFriendly, QWidget* parent = nullptr);
    void setAiFriendly(bool aiFriendly);
    bool aiFriendly() const { return _friendly; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    bool _friendly;
};

// A tappable rounded card: leading view, bold title with an optional chip, muted subtitle (two
// lines at most), an optional delay badge and the selection mark.
class SelectableTile final : public QAbstractButton {
    Q_OBJECT
public:
    SelectableTile(QWidget* leading, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setChip(QWidget* chip);
    void setSubtitle(const QString& subtitle);
    // No badge with none.
    void setDelay(std::optional<int> ms);
    void setSelected(bool selected);

    bool selected() const { return _selected; }
    QString title() const;
    QString subtitle() const { return _subtitleText; }
    QWidget* leading() const { return _leading; }
    PingBadge* badge() const { return _badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintMark();
    void elideSubtitle();

    QWidget* _leading;
    ui::ElidedLabel* _title;
    QLabel* _subtitle;
    QString _subtitleText;
    PingBadge* _badge;
    QLabel* _mark;
    QWidget* _chip = nullptr;
    QHBoxLayout* _titleRow = nullptr;
    bool _selected = false;
};

// The sheet in which the country of the connection is chosen. Each opening measures the delays
// again; the ping button starts another measurement and stays busy until it ends and 600 ms more.
class CountryPickerSheet final : public ui::BottomSheet {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    static constexpr double kInitialShare = 0.7;
    static constexpr double kMinShare = 0.4;
    static constexpr double kMaxShare = 0.95;
    static constexpr std::chrono::milliseconds kBusyTail{600};

    explicit CountryPickerSheet(state::Container& container, QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    QPushButton* pingButton() const { return _ping; }
    // The automatic tile (null until the countries are known), then one tile per country.
    SelectableTile* autoTile() const { return _autoTile; }
    std::vector<SelectableTile*> countryTiles() const;
    // What stands in place of the tiles: the spinner, the error or the empty-list text (empty
    // while tiles show).
    QString placeholderText() const;
    bool loadingShown() const;
    QString footer() const;

    // The ping button's action: nothing while busy.
    void refreshPing();

    int preferredWidth(int available) const override;
    int maximumHeightIn(int available) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();
    void presentBusy();

    state::Container& _container;
    bool _busy = false;
    ui::SheetDrag _drag{kInitialShare, kMinShare, kMaxShare};
    QPushButton* _ping = nullptr;
    ui::ProgressRing* _pingSpinner = nullptr;
    QVBoxLayout* _list = nullptr;
    ui::ProgressRing* _loading = nullptr;
    QLabel* _placeholder = nullptr;
    SelectableTile* _autoTile = nullptr;
    std::vector<std::pair<QString, SelectableTile*>> _tiles;
    QLabel* _footer = nullptr;
};

// Opens the picker on the window's overlay and completes when it closes.
QCoro::Task<> showCountryPicker(state::Container& container);

// The settings row of the country: the chosen country's flag and name, or automatic; opens the
// picker.
class CountrySettingsTile final : public PrefTile {
    Q_OBJECT
public:
    explicit CountrySettingsTile(state::Container& container, QWidget* parent = nullptr);
    LandmarkFlag* flag() const { return _flag; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    LandmarkFlag* _flag = nullptr;
    QLabel* _chevron = nullptr;
};

}  // namespace zarvo
