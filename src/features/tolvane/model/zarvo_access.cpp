/*
 * Maps each access state to a fixed text; the switch has no default, and a value outside the
 * enumerators ends in an empty string.
 */
#include "features/tolvane/model/zarvo_access.h"

namespace zarvo {

QString toString(ZarvoAccess access) {
    switch (access) {
    case ZarvoAccess::unknown: return QStringLiteral("ZarvoAccess.unknown");
    case ZarvoAccess::needKey: return QStringLiteral("ZarvoAccess.needKey");
    case ZarvoAccess::expired: return QStringLiteral("ZarvoAccess.expired");
    case ZarvoAccess::ok: return QStringLiteral("ZarvoAccess.ok");
    case ZarvoAccess::noServer: return QStringLiteral("ZarvoAccess.noServer");
    }
    return {};
}

}  // namespace zarvo
