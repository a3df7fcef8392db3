#pragma once

#include "features/app_update/model/remote_version_entity.h"

#include <nlohmann/json_fwd.hpp>

namespace zarvo {

// Reads one release object of the release API.
class GithubReleaseParser {
public:
    // The version, build number and flavour come from "tag_name": one leading "v" removed, what
    // follows the first "-" dropped, the rest split at "+" into version and build number, and a
    // ".prod" or ".dev" suffix of either part taken as the flavour (production when none).
    // "prerelease", "published_at" and "html_url" give the rest. Throws std::runtime_error for a
    // missing field, a field of the wrong type or a date that cannot be read.
    static RemoteVersionEntity parse(const nlohmann::json& release);
};

}  // namespace zarvo
