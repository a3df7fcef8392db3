/*
 * Picks the settings page for a route by comparing its name with four fixed names.
 */
#include "features/settings/overview/settings_routes.h"

#include "features/settings/overview/dns_options_page.h"
#include "features/settings/overview/general_page.h"
#include "features/settings/overview/inbound_options_page.h"
#include "features/settings/overview/tls_tricks_page.h"

namespace zarvo {

// The pages are created without a parent, so the caller has to take ownership. An unmatched name,
// such as "chainOptions", gives null and leaves the caller free to look elsewhere.
QWidget* makeSettingsSectionPage(state::Container& container, const RouteDef& route, std::function<void()> back) {
    if (route.name == u"general") return new GeneralPage(container, std::move(back));
    if (route.name == u"dnsOptions") return new DnsOptionsPage(container, std::move(back));
    if (route.name == u"inboundOptions") return new InboundOptionsPage(container, std::move(back));
    if (route.name == u"tlsTricks") return new TlsTricksPage(container, std::move(back));
    return nullptr;
}

}  // namespace zarvo
