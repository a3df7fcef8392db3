#pragma once

// The updater's views: the offer on the home page with the download's progress, the hint under it
// with the last install problem, and the settings tile that shows the last check and runs one.

#include "core/state/container.h"
#include "features/common/widget/general_pref_tiles.h"
#include "features/tolvane/update/zarvo_update.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zarvo {

namespace ui {
class ProgressRing;
}

// Shown while a newer release is known and not dismissed; nothing otherwise, taking no room.
class UpdateBanner final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(state::Container& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void present(const ZarvoUpdateState& update);
    void paintIcons();

    state::Container& _container;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _body = nullptr;
    QWidget* _progressBox = nullptr;
    QLabel* _percent = nullptr;
    QProgressBar* _bar = nullptr;
    QPushButton* _update = nullptr;
    QToolButton* _later = nullptr;
    QString _latest;
};

// The last install problem or hint, in small type and the error colour; nothing when there is none.
class UpdateHint final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateHint(state::Container& container, QWidget* parent = nullptr);

private:
    QLabel* _text = nullptr;
};

// "Обновления": the last check, the running version and the way to check again or update.
class UpdateSettingsTile final : public PrefTile {
    Q_OBJECT
public:
    explicit UpdateSettingsTile(state::Container& container, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    ZarvoUpdateState _update;
    QString _running;
    QPushButton* _check = nullptr;
    ui::ProgressRing* _spinner = nullptr;
};

}  // namespace zarvo
