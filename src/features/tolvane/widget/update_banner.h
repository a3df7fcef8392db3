#pragma once

// The updater's offer on the home page, with the download's progress.

#include "core/state/container.h"
#include "features/tolvane/update/zarvo_update.h"

#include <QWidget>


class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zarvo {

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

}  // namespace zarvo
