#pragma once

// The update alert over the app: it reads the update feed once per run and, when the feed offers a
// release newer than the running one, alerts the user: "Ignore" (never again for that release),
// "Later" or "Update now" (opens the release's download page). After an alert the same release
// waits 3 days before it alerts again.

#include "core/logger/logger.h"
#include "core/preferences/preferences_store.h"
#include "core/state/container.h"
#include "features/app_update/data/appcast.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace zarvo {

class UpdateAlert {
public:
    enum class Answer { ignore, later, updateNow };

    static constexpr std::chrono::hours kWait{72};
    static constexpr auto ignoredKey = "update_alert_ignored_version";
    static constexpr auto alertedVersionKey = "update_alert_last_version";
    static constexpr auto alertedAtKey = "update_alert_last_time";

    // Shows the alert for the running version and the offered release; completes with the answer
    // (none when it was dismissed).
    using Show = std::function<QCoro::Task<std::optional<Answer>>(QString running, AppcastItem release)>;

    // Whether `release` may alert at `now`: it is not the ignored one and did not alert in the last
    // 3 days.
    static bool isDue(const std::shared_ptr<PreferencesStore>& store, const QString& release, const QDateTime& now);

    // Reads the feed and alerts once when a newer release is due. A feed that cannot be read is
    // logged and shows nothing. Never fails.
    static QCoro::Task<> run(state::Container& container, Show show);
};

}  // namespace zarvo
