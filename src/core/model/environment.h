#pragma once

#include "core/state/providers.h"

#include <QString>

#include <optional>

namespace zarvo {

enum class Environment { prod, dev };

QString environmentName(Environment e);  // "prod", "dev"
QString toString(Environment e);         // "Environment.prod"

// Has no value of its own: the start-up overrides it with `Environment::prod`.
extern const state::Provider<Environment> environmentProvider;

enum class Release { general, googlePlay };

QString releaseName(Release r);  // "general", "googlePlay"
QString releaseKey(Release r);   // "general", "google-play"
QString toString(Release r);     // "Release.general"

// The release channel given when the program is built; `general` when none or an unknown one.
Release readRelease(const QString& buildSetting = QStringLiteral(ZARVO_RELEASE));

}  // namespace zarvo
