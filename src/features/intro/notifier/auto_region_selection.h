#pragma once

// The first-run guess of the user's region and language: from the time zone and the locale, or,
// when that fails, from a country lookup of the public address.

#include "core/http_client/dio_http_client.h"
#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zarvo {

class AutoRegionSelection {
public:
    struct Deps {
        // The country of the time zone and locale (RegionDetector::detect unless replaced); may throw.
        std::function<QString()> detect;
        // A fresh client for the lookup (2-second time limit, a browser's user agent unless replaced).
        std::function<std::shared_ptr<DioHttpClient>()> makeClient;
    };
    static Deps defaultDeps();

    // Whether this is the first call in the run (one flag per container): the choice runs once.
    static bool claim(state::Container& container);

    // Detects the country and stores its region, resets the direct resolver to its default and
    // switches the language. When detection throws, asks the lookup address instead and, on a 200
    // answer, stores the region and language of its "country_code" (the resolver is kept); any
    // other answer or error changes nothing. Never fails.
    static QCoro::Task<> run(state::Container& container, Deps deps = defaultDeps());
};

}  // namespace zarvo
