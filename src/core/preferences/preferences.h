/*
 * Declares the application's settings as static providers that other code watches, updates or
 * resets. The first type argument is the value that code works with; the second, where given, is
 * the form written to the store, and without it the value is stored as its own type.
 */
#pragma once

#include "core/model/per_app_proxy_mode.h"
#include "core/model/region.h"
#include "core/preferences/actions_at_closing.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/preferences_notifier.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace zarvo {

// The application's own settings (the core options are in ConfigOptions).
struct Preferences {
    static const PreferenceProvider<bool> introCompleted;
    static const PreferenceProvider<bool> silentStart;
    static const PreferenceProvider<bool> disableMemoryLimit;
    static const PreferenceProvider<bool> startedByUser;
    // Stored as text because the store holds only texts, booleans, integers and doubles.
    static const PreferenceProvider<PerAppProxyMode, QString> perAppProxyMode;
    static const PreferenceProvider<std::optional<Region>, QString> autoAppsSelectionRegion;
    static const PreferenceProvider<std::optional<QDateTime>, std::optional<QString>> autoAppsSelectionLastUpdate;
    // In days.
    static const PreferenceProvider<double> autoAppsSelectionUpdateInterval;
    static const PreferenceProvider<ActionsAtClosing, QString> actionAtClose;
    static const PreferenceProvider<bool> windowMaximized;
    static const PreferenceProvider<std::optional<QPointF>, std::optional<QString>> windowPosition;
    // Width comes first in the text: 1024.0,700.0 reads as 1024 wide and 700 high.
    static const PreferenceProvider<QSizeF, QString> windowSize;
    static const PreferenceProvider<bool> showRouteGeneralOptions;
    static const PreferenceProvider<bool> psiphonConsentGiven;
    static const PreferenceProvider<bool> warpConsentGiven;
    static const PreferenceProvider<bool> autoCheckIp;
};

}  // namespace zarvo
