#pragma once

// The edition's servers grouped by country, with a delay for each: from the core's outbound group
// while connected (the core's URL-test delays), from the active profile's file otherwise (TCP
// connect times measured from this device). The country guard keeps the chosen country's best
// server selected while connected; the country actions choose a country and measure again.

#include "core/preferences/preferences_notifier.h"
#include "core/state/async_value.h"
#include "core/state/providers.h"
#include "features/tolvane/country/shared_list.h"
#include "features/tolvane/country/zarvo_country.h"

#include "v2/tcore/core.pb.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

// Delays in milliseconds: 0 not measured, 1..64999 measured, 65000 and above no answer.
inline constexpr int kNoAnswerDelay = 65000;

struct ZarvoServer {
    QString tag;
    QString code;         // upper-case country; empty only for the nested automatic entry
    int delay = 0;
    QString host;         // empty for servers of the running core
    int port = 0;         // 0 = not given
    bool selected = false;
    QString selectedTag;  // the nested automatic entry: the tag it uses now
    // Whether the tag names a UDP protocol (`isUdpProtocolTag`), worked out where the server is
    // read so that ranking thousands of them reads no tag again; not part of the server's identity.
    bool udp = false;

    friend bool operator==(const ZarvoServer& a, const ZarvoServer& b) {
        return a.tag == b.tag && a.code == b.code && a.delay == b.delay && a.host == b.host && a.port == b.port &&
               a.selected == b.selected && a.selectedTag == b.selectedTag;
    }
};

struct ZarvoCountryStat {
    ZarvoCountry country;
    SharedList<ZarvoServer> servers;  // in input order

    // The smallest measured delay; else 65000 when some server gave no answer; else 0.
    int bestDelay() const;

    friend bool operator==(const ZarvoCountryStat&, const ZarvoCountryStat&) = default;
};

// Copies share the lists: a state of tens of thousands of servers is as cheap to copy as a small one.
struct ZarvoCountriesState {
    SharedList<ZarvoCountryStat> countries;  // sorted by name
    std::optional<ZarvoServer> autoServer;   // the nested automatic member of the core's group
    bool running = false;                    // built from the running core
    QString activeCode;                      // the country in use; empty when unknown
    // The core's group the state was made of (running only): each group the core sends makes a
    // state of its own.
    std::shared_ptr<const tcore::OutboundGroup> group;

    // The entry of `code` (exact match), or null.
    const ZarvoCountryStat* byCode(const QString& code) const;

    // The groups first: states of two groups differ without reading their servers.
    friend bool operator==(const ZarvoCountriesState& a, const ZarvoCountriesState& b) {
        return a.group == b.group && a.running == b.running && a.activeCode == b.activeCode && a.autoServer == b.autoServer &&
               a.countries == b.countries;
    }
};

// The servers of a profile's configuration: a JSON document with "outbounds", a list of links, or
// such a list in base64. A JSON text that is not an object, or "outbounds" that is not a list,
// fails; any other text that yields nothing gives an empty list.
std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfig(const QString& text);
// The same from the file's bytes (UTF-8), read as they are.
std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfig(QByteArrayView bytes);
// The same from the file at `path` (no file: an empty list). A JSON document is read as it streams
// past, holding neither its text nor its tree; the read stops, failed, once `cancelled` is set.
std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfigFile(const QString& path,
                                                                            const std::atomic<bool>* cancelled = nullptr);

// The servers of the core's group: the nested automatic member apart, members without a country
// dropped.
ZarvoCountriesState countriesFromGroup(const tcore::OutboundGroup& group);

// Groups servers by country (first-seen order of codes, input order of servers), sorted by name.
std::vector<ZarvoCountryStat> groupByCountry(const std::vector<ZarvoServer>& servers);

// The disconnected countries of configured servers: each with its delay from `delays` (tag ->
// delay; 0 for a tag not there), none selected.
ZarvoCountriesState configuredCountries(const std::vector<ZarvoServer>& servers, const QHash<QString, int>& delays);
// From this many configured servers on, the disconnected countries are counted on a worker.
inline constexpr int kLargeServerList = 2'000;

// 0 measured TCP, 1 unmeasured TCP, 2 measured UDP, 3 unmeasured UDP, 4 no answer.
int zarvoServerTier(const ZarvoServer& server);
// Best first: by tier, TCP before UDP, then delay.
std::vector<ZarvoServer> rankServers(std::vector<ZarvoServer> servers);

// How long a TCP probe waits for the connection.
inline constexpr std::chrono::milliseconds kProbeTimeLimit{4000};
// How many probes run at the same time (a long subscription must not use up file descriptors).
inline constexpr int kMaxParallelProbes = 32;

// The time of a TCP connect, clamped to 1..64999 ms; 65000 on any failure or after `limit`.
QCoro::Task<int> tcpProbe(QString host, int port, std::chrono::milliseconds limit = kProbeTimeLimit);

// Measures one server: host and port (443 stands for a port not given) to a delay.
using ServerProbe = std::function<QCoro::Task<int>(QString host, int port)>;
// Probes every server, at most `maxParallel` at a time, and gives tag -> delay once all are done
// (for a tag listed twice, the later server's delay).
QCoro::Task<QHash<QString, int>> probeServers(std::vector<ZarvoServer> servers, ServerProbe probe,
                                              int maxParallel = kMaxParallelProbes);

// The core's outbound group while the service runs, shared with every other reader of it (never
// copied); null otherwise or after a stream failure.
extern const state::Provider<std::shared_ptr<const tcore::OutboundGroup>> zarvoGroupProvider;
// The countries of that group (`countriesFromGroup`, with the group), an empty state without one. A
// large group is counted on a worker: until it is done the state of the group before stays.
extern const state::StreamProvider<ZarvoCountriesState> zarvoConnectedCountriesProvider;
// The servers of the active profile's file (empty without a profile, file or parsable content).
extern const state::FutureProvider<std::vector<ZarvoServer>> zarvoConfigServersProvider;
// Tag -> TCP delay of every configured server, once all probes have finished.
extern const state::FutureProvider<QHash<QString, int>> zarvoProbeProvider;
// The countries, from the core while connected, from the configuration and probes otherwise
// (`configuredCountries`; a large list counted on a worker, the state counted before staying
// until it is done; while the servers load again, a loading state with the previous list's).
extern const state::Provider<state::AsyncValue<ZarvoCountriesState>> zarvoCountriesProvider;

// The chosen country: an upper-case code, or empty for automatic.
extern const PreferenceProvider<QString> zarvoCountryPref;

// Keeps the core's selection in line with the chosen country on every group update (once its
// countries are counted).
class ZarvoCountryGuard;
extern const state::Provider<std::shared_ptr<ZarvoCountryGuard>> zarvoCountryGuardProvider;

// What the country picker does.
class ZarvoCountryActions {
public:
    explicit ZarvoCountryActions(state::Container& container) : _container(container) {}
    // Stores the choice; while connected applies it at once (a country: its best server; automatic:
    // back to the core's automatic selector).
    QCoro::Task<void> choose(QString code);
    // Disconnected: probes every configured server again; connected: a URL test of the group.
    QCoro::Task<void> refreshPing();

private:
    state::Container& _container;
};
extern const state::Provider<std::shared_ptr<ZarvoCountryActions>> zarvoCountryActionsProvider;

}  // namespace zarvo
