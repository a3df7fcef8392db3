/*
 * Turns both enumerations into text, maps the build setting to a release channel, and holds a
 * provider whose own builder throws, so a read that no override covers fails. The toString forms
 * build on the name functions.
 */
#include "core/model/environment.h"

#include <stdexcept>

namespace zarvo {

QString environmentName(Environment e) { return e == Environment::prod ? QStringLiteral("prod") : QStringLiteral("dev"); }

QString toString(Environment e) { return QStringLiteral("Environment.") + environmentName(e); }

const state::Provider<Environment> environmentProvider(
    QStringLiteral("environmentProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> Environment { throw std::logic_error("override environmentProvider"); });

QString releaseName(Release r) { return r == Release::general ? QStringLiteral("general") : QStringLiteral("googlePlay"); }

QString releaseKey(Release r) { return r == Release::general ? QStringLiteral("general") : QStringLiteral("google-play"); }

QString toString(Release r) { return QStringLiteral("Release.") + releaseName(r); }

Release readRelease(const QString& buildSetting) {
    // The key is matched, case included, not the name: "google-play" gives googlePlay, while
    // "googlePlay" falls through to general.
    for (Release r : {Release::general, Release::googlePlay})
        if (releaseKey(r) == buildSetting) return r;
    return Release::general;
}

}  // namespace zarvo
