#pragma once

// The URL-test interval row of the general settings, and the approximate duration it shows.

#include "features/common/widget/pref_tile.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace zarvo {

// A duration in its largest whole unit (600 s reads "10 minutes", 5400 s "1 hour"); nothing
// below a second.
QString approximateDuration(std::chrono::seconds duration, const Translations& texts);

// The URL-test interval: the stored interval as an approximate duration; a tap opens a slider of
// whole minutes (0 to 60) whose result is stored in minutes.
class UrlTestIntervalTile final : public PrefTile {
    Q_OBJECT
public:
    explicit UrlTestIntervalTile(state::Container& container, QWidget* parent = nullptr);
    QCoro::Task<> pick();

protected:
    void refresh() override;
};

}  // namespace zarvo
