#pragma once

#include <QString>

namespace zarvo {

// What the edition can do for the user right now: nothing settled yet, pairing needed, the key
// expired, a subscription address answered, or no address answered.
enum class ZarvoAccess { unknown, needKey, expired, ok, noServer };

// "ZarvoAccess.needKey", ...
QString toString(ZarvoAccess access);

}  // namespace zarvo
