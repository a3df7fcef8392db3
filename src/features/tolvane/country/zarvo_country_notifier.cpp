#include "features/tolvane/country/zarvo_country_notifier.h"

#include "core/logger/logger.h"
#include "core/state/one_shot.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/outbound_group_provider.h"
#include "features/tolvane/country/zarvo_country_guard.h"
#include "utils/background_release.h"
#include "utils/detached_task.h"
#include "utils/off_main_thread.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <map>

namespace zarvo {

namespace {

const log::Logger& countryLog() { return log::Logger::bootstrap(); }

bool measured(int delay) { return delay > 0 && delay < kNoAnswerDelay; }

ZarvoServer serverOfMember(const tcore::OutboundInfo& member, QString tag, const QString& code, const std::string& groupSelected) {
    const bool udp = isUdpProtocolTag(tag);
    return ZarvoServer{std::move(tag), code, member.urltestdelay(), {}, 0, groupSelected == member.tag(), {}, udp};
}

QCoro::Task<> probeWorker(std::shared_ptr<const std::vector<ZarvoServer>> servers, std::shared_ptr<std::size_t> next,
                          std::shared_ptr<std::vector<int>> delays, ServerProbe probe) {
    while (*next < servers->size()) {
        const std::size_t i = (*next)++;
        const ZarvoServer& server = (*servers)[i];
        int delay = kNoAnswerDelay;
        try {
            auto probing = probe(server.host, server.port == 0 ? 443 : server.port);
            delay = co_await probing;
        } catch (...) {
            delay = kNoAnswerDelay;
        }
        (*delays)[i] = delay;
    }
}

// Ranks as `rankServers` does, from the flag worked out when the server was read.
auto rankKey(const ZarvoServer& s) {
    const int tier = s.delay >= kNoAnswerDelay ? 4 : (s.delay <= 0 ? 1 : 0) + (s.udp ? 2 : 0);
    return std::tuple(tier, s.udp, s.delay);
}

// The countries of a group read on a worker: the lists of a large one are freed on a worker too.
ZarvoCountriesState countedOnWorker(const std::shared_ptr<const tcore::OutboundGroup>& group) {
    ZarvoCountriesState state = countriesFromGroup(*group);
    std::vector<ZarvoCountryStat> countries(state.countries.begin(), state.countries.end());
    state.countries = SharedList<ZarvoCountryStat>(shareReleasedInBackground(std::move(countries)));
    state.group = group;
    return state;
}

QCoro::Task<> countOnWorker(std::shared_ptr<const tcore::OutboundGroup> group, state::StreamSink<ZarvoCountriesState> sink) {
    auto counting = onWorkerThread([group] { return countedOnWorker(group); });
    ZarvoCountriesState counted = co_await counting;
    // A sink of a build that a newer group replaced takes nothing.
    sink.add(std::move(counted));
}

// Goes false when the entry whose build made it is rebuilt or released.
std::shared_ptr<bool> buildAlive(state::Ref& ref) {
    auto alive = std::make_shared<bool>(true);
    ref.onDispose([alive] { *alive = false; });
    return alive;
}

}  // namespace

// ---- Records --------------------------------------------------------------------------------------

int ZarvoCountryStat::bestDelay() const {
    int best = 0;
    bool noAnswer = false;
    for (const ZarvoServer& server : servers) {
        if (measured(server.delay)) best = best == 0 ? server.delay : std::min(best, server.delay);
        else if (server.delay >= kNoAnswerDelay) noAnswer = true;
    }
    if (best > 0) return best;
    return noAnswer ? kNoAnswerDelay : 0;
}

const ZarvoCountryStat* ZarvoCountriesState::byCode(const QString& code) const {
    const auto it = std::find_if(countries.begin(), countries.end(), [&](const ZarvoCountryStat& s) { return s.country.code == code; });
    return it == countries.end() ? nullptr : &*it;
}

// ---- Parsing, grouping and ranking ----------------------------------------------------------------

ZarvoCountriesState countriesFromGroup(const tcore::OutboundGroup& group) {
    ZarvoCountriesState state;
    state.running = true;
    std::vector<ZarvoServer> servers;
    servers.reserve(std::size_t(group.items_size()));
    // One text per country code, shared by its servers.
    QHash<QString, QString> codes;
    for (const auto& member : group.items()) {
        if (member.isgroup()) {
            // The nested automatic selector: its country is the one of the server it uses now.
            const QString selectedTag = QString::fromStdString(member.groupselectedtag());
            ZarvoServer entry = serverOfMember(member, QString::fromStdString(member.tag()), countryCodeOfTag(selectedTag), group.selected());
            entry.selectedTag = selectedTag;
            state.autoServer = std::move(entry);
            continue;
        }
        QString tag = QString::fromStdString(member.tag());
        const QString code = countryCodeOfTag(tag, QString::fromStdString(member.ipinfo().country_code()));
        if (code.isEmpty()) continue;
        const auto known = codes.constFind(code);
        servers.push_back(serverOfMember(member, std::move(tag), known != codes.constEnd() ? *known : *codes.insert(code, code), group.selected()));
    }
    const auto selected = std::find_if(servers.begin(), servers.end(), [](const ZarvoServer& s) { return s.selected; });
    if (selected != servers.end()) state.activeCode = selected->code;
    else if (state.autoServer && state.autoServer->selected) state.activeCode = state.autoServer->code;
    state.countries = groupByCountry(servers);
    return state;
}

std::vector<ZarvoCountryStat> groupByCountry(const std::vector<ZarvoServer>& servers) {
    std::vector<ZarvoCountryStat> stats;
    std::map<QString, std::size_t> indexOf;
    // Each server's country first, so every country's list is made at its size (tens of thousands
    // of servers grown one by one would hold up to twice their room).
    std::vector<std::size_t> countryOf;
    countryOf.reserve(servers.size());
    std::vector<std::size_t> counts;
    for (const ZarvoServer& server : servers) {
        auto [it, added] = indexOf.try_emplace(server.code, stats.size());
        if (added) {
            stats.push_back(ZarvoCountryStat{ZarvoCountry::byCode(server.code), {}});
            counts.push_back(0);
        }
        ++counts[it->second];
        countryOf.push_back(it->second);
    }
    std::vector<std::vector<ZarvoServer>> lists(stats.size());
    for (std::size_t i = 0; i < lists.size(); ++i) lists[i].reserve(counts[i]);
    for (std::size_t k = 0; k < servers.size(); ++k) lists[countryOf[k]].push_back(servers[k]);
    for (std::size_t i = 0; i < stats.size(); ++i) stats[i].servers = std::move(lists[i]);
    // By UTF-16 code unit, as QString compares.
    std::stable_sort(stats.begin(), stats.end(), [](const ZarvoCountryStat& a, const ZarvoCountryStat& b) { return a.country.name < b.country.name; });
    return stats;
}

int zarvoServerTier(const ZarvoServer& server) {
    if (server.delay >= kNoAnswerDelay) return 4;
    return (server.delay <= 0 ? 1 : 0) + (isUdpProtocolTag(server.tag) ? 2 : 0);
}

std::vector<ZarvoServer> rankServers(std::vector<ZarvoServer> servers) {
    const auto key = [](const ZarvoServer& s) { return std::tuple(zarvoServerTier(s), isUdpProtocolTag(s.tag), s.delay); };
    std::stable_sort(servers.begin(), servers.end(), [&](const ZarvoServer& a, const ZarvoServer& b) { return key(a) < key(b); });
    return servers;
}

// ---- Probes ---------------------------------------------------------------------------------------

QCoro::Task<int> tcpProbe(QString host, int port, std::chrono::milliseconds limit) {
    if (host.isEmpty() || port <= 0 || port > 65535) co_return kNoAnswerDelay;
    QElapsedTimer stopwatch;
    stopwatch.start();
    qint64 connectedAfter = -1;
    QTcpSocket socket;
    state::OneShot<> done;
    const auto fire = [done] { done.set(); };
    QObject::connect(&socket, &QTcpSocket::connected, [&connectedAfter, &stopwatch, fire] {
        connectedAfter = stopwatch.elapsed();
        fire();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, fire);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, fire);
    timer.start(limit);
    socket.connectToHost(host, static_cast<quint16>(port));
    co_await done;
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    socket.abort();
    if (connectedAfter < 0) co_return kNoAnswerDelay;
    co_return static_cast<int>(std::clamp<qint64>(connectedAfter, 1, kNoAnswerDelay - 1));
}

QCoro::Task<QHash<QString, int>> probeServers(std::vector<ZarvoServer> servers, ServerProbe probe, int maxParallel) {
    auto shared = std::make_shared<const std::vector<ZarvoServer>>(std::move(servers));
    auto next = std::make_shared<std::size_t>(0);
    auto delays = std::make_shared<std::vector<int>>(shared->size(), kNoAnswerDelay);
    const std::size_t workerCount = std::min<std::size_t>(std::size_t(std::max(maxParallel, 1)), shared->size());
    std::vector<QCoro::Task<>> workers;
    workers.reserve(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) workers.push_back(probeWorker(shared, next, delays, probe));
    for (auto& worker : workers) co_await worker;
    QHash<QString, int> byTag;
    for (std::size_t i = 0; i < shared->size(); ++i) byTag.insert((*shared)[i].tag, (*delays)[i]);
    co_return byTag;
}

// ---- Providers ------------------------------------------------------------------------------------

const state::Provider<std::shared_ptr<const tcore::OutboundGroup>> zarvoGroupProvider(
    QStringLiteral("zarvoGroupProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> std::shared_ptr<const tcore::OutboundGroup> {
        // Disconnected, the shared group is not held (so it is released with its last reader).
        if (!ref.watch(serviceRunningProvider)) return nullptr;
        const auto group = ref.watch(outboundGroupProvider);
        return group.isData() ? *group.valueOrNull() : nullptr;
    });

const state::StreamProvider<ZarvoCountriesState> zarvoConnectedCountriesProvider(
    QStringLiteral("zarvoConnectedCountriesProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref, state::StreamSink<ZarvoCountriesState> sink) {
        auto group = ref.watch(zarvoGroupProvider);
        if (!group) {
            sink.add(ZarvoCountriesState{});
            return;
        }
        if (group->items_size() < kLargeOutboundGroup) {
            ZarvoCountriesState state = countriesFromGroup(*group);
            state.group = std::move(group);
            sink.add(std::move(state));
            return;
        }
        startDetached(countOnWorker(std::move(group), sink));
    });

const state::FutureProvider<std::vector<ZarvoServer>> zarvoConfigServersProvider(
    QStringLiteral("zarvoConfigServersProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> QCoro::Task<std::vector<ZarvoServer>> {
        state::Container& container = ref.container();
        ref.watch(activeProfileProvider);
        const auto alive = buildAlive(ref);
        // A read that a newer build overtook stops where it is instead of reading on beside it.
        const auto givenUp = std::make_shared<std::atomic<bool>>(false);
        ref.onDispose([givenUp] { givenUp->store(true); });
        try {
            auto profileLoaded = state::future(container, activeProfileProvider);
            const std::optional<ProfileEntity> profile = co_await profileLoaded;
            if (!*alive || !profile) co_return std::vector<ZarvoServer>{};
            const auto path = container.read(profilePathResolverProvider).file(profile->id());
            if (!path) throw std::runtime_error(path.error().toStdString());
            // A configuration may be tens of megabytes: read and parsed on a worker.
            auto reading = onWorkerThread([path = *path, givenUp] { return parseServersFromConfigFile(path, givenUp.get()); });
            auto servers = co_await reading;
            if (!servers) throw std::runtime_error(servers.error().toStdString());
            co_return std::move(*servers);
        } catch (...) {
            // A build overtaken by a newer one, or by the container's end, says nothing.
            if (*alive)
                countryLog().debug(QStringLiteral("zarvo country: config parse failed: ") + state::exceptionText(std::current_exception()));
        }
        co_return std::vector<ZarvoServer>{};
    });

const state::FutureProvider<QHash<QString, int>> zarvoProbeProvider(
    QStringLiteral("zarvoProbeProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> QCoro::Task<QHash<QString, int>> {
        state::Container& container = ref.container();
        ref.watch(zarvoConfigServersProvider);
        const auto alive = buildAlive(ref);
        auto loaded = state::future(container, zarvoConfigServersProvider);
        std::vector<ZarvoServer> servers = co_await loaded;
        // A newer build probes instead.
        if (!*alive) co_return QHash<QString, int>{};
        auto probing = probeServers(std::move(servers), [](QString host, int port) { return tcpProbe(std::move(host), port); });
        co_return co_await probing;
    });

namespace {

// The disconnected countries of the configured servers: `state` of the list at hand, and whether
// that list is the previous one kept while the servers load again.
struct ConfiguredCountries {
    ZarvoCountriesState state;
    bool listLoading = false;
    friend bool operator==(const ConfiguredCountries&, const ConfiguredCountries&) = default;
};

// A large list of servers counted on a worker: the list is freed there, and so, by whoever lets it
// go last, are the countries' lists.
QCoro::Task<> countConfiguredOnWorker(state::AsyncValue<std::vector<ZarvoServer>> servers, QHash<QString, int> delays,
                                      state::StreamSink<ConfiguredCountries> sink) {
    const bool listLoading = !servers.isData();
    auto counting = onWorkerThread([servers = std::move(servers), delays = std::move(delays)] {
        ZarvoCountriesState state = configuredCountries(*servers.valueOrNull(), delays);
        std::vector<ZarvoCountryStat> countries(state.countries.begin(), state.countries.end());
        state.countries = SharedList<ZarvoCountryStat>(shareReleasedInBackground(std::move(countries)));
        return state;
    });
    ZarvoCountriesState counted = co_await counting;
    // A sink of a build that newer servers or delays replaced takes nothing.
    sink.add(ConfiguredCountries{std::move(counted), listLoading});
}

// Reads the servers (only here, so a long list is copied once on the main thread) and the delays;
// a small list is counted at once, a large one on a worker while the state counted before stays.
const state::StreamProvider<ConfiguredCountries> zarvoConfiguredCountriesProvider(
    QStringLiteral("zarvoConfiguredCountriesProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref, state::StreamSink<ConfiguredCountries> sink) {
        auto servers = ref.watch(zarvoConfigServersProvider);
        if (const auto* error = servers.errorOrNull()) {
            sink.addError(*error);
            return;
        }
        const auto probes = ref.watch(zarvoProbeProvider);
        // Delays of the last finished pass of probes: a pass measuring again keeps the previous
        // delays until its own arrive; before the first pass every server is unmeasured.
        QHash<QString, int> delays = probes.valueOrNull() ? *probes.valueOrNull() : QHash<QString, int>{};
        const auto* list = servers.valueOrNull();
        // Loading without a list before: nothing to count yet.
        if (!list) return;
        if (list->size() < std::size_t(kLargeServerList)) {
            sink.add(ConfiguredCountries{configuredCountries(*list, delays), !servers.isData()});
            return;
        }
        startDetached(countConfiguredOnWorker(std::move(servers), std::move(delays), sink));
    });

}  // namespace

ZarvoCountriesState configuredCountries(const std::vector<ZarvoServer>& servers, const QHash<QString, int>& delays) {
    std::vector<ZarvoServer> copies;
    copies.reserve(servers.size());
    for (const ZarvoServer& server : servers) {
        ZarvoServer copy = server;
        copy.delay = delays.value(server.tag, 0);
        copy.selected = false;
        copy.selectedTag.clear();
        copies.push_back(std::move(copy));
    }
    ZarvoCountriesState state;
    state.countries = groupByCountry(copies);
    return state;
}

const state::Provider<state::AsyncValue<ZarvoCountriesState>> zarvoCountriesProvider(
    QStringLiteral("zarvoCountriesProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        using Value = state::AsyncValue<ZarvoCountriesState>;
        if (ref.watch(zarvoGroupProvider)) {
            // The state of the group before stays while a new one is counted.
            const auto counted = ref.watch(zarvoConnectedCountriesProvider);
            const auto* state = counted.valueOrNull();
            return state && state->group ? Value::data(*state) : Value::loading();
        }

        const auto configured = ref.watch(zarvoConfiguredCountriesProvider);
        if (const auto* error = configured.errorOrNull()) return Value::error(*error);
        // While a large list is counted, the state counted before stays.
        const auto* counted = configured.valueOrNull();
        if (!counted) return Value::loading();
        // Loading: the previous list's state is kept beside it.
        if (counted->listLoading) return Value::loading().withPrevious(Value::data(counted->state));
        return Value::data(counted->state);
    });

const PreferenceProvider<QString> zarvoCountryPref = PreferencesNotifier<QString>::create(QStringLiteral("zarvo_country"), QString());

// ---- Guard ----------------------------------------------------------------------------------------

QCoro::Task<void> ZarvoCountryGuard::apply(bool force) {
    const auto self = shared_from_this();
    state::Container& container = _container;
    const QString code = container.read(zarvoCountryPref);
    // The countries of the latest group counted, and that group: shared, not copied.
    const auto stateValue = container.read(zarvoConnectedCountriesProvider);
    const ZarvoCountriesState* state = stateValue.valueOrNull();
    if (!state || !state->group) co_return;
    const std::shared_ptr<const tcore::OutboundGroup> group = state->group;

    // The candidates' lists, read in place.
    std::vector<const SharedList<ZarvoServer>*> lists;
    if (!code.isEmpty()) {
        const ZarvoCountryStat* country = state->byCode(code);
        if (!country) co_return;
        lists.push_back(&country->servers);
    } else {
        for (const ZarvoCountryStat& country : state->countries) lists.push_back(&country.servers);
    }
    const auto findCandidate = [&](auto&& pred) -> const ZarvoServer* {
        for (const auto* list : lists)
            for (const ZarvoServer& s : *list)
                if (pred(s)) return &s;
        return nullptr;
    };
    // The first of the best ranked, as the first of `rankServers`.
    const ZarvoServer* bestFound = nullptr;
    for (const auto* list : lists)
        for (const ZarvoServer& s : *list)
            if (!bestFound || rankKey(s) < rankKey(*bestFound)) bestFound = &s;
    if (!bestFound) co_return;

    const ZarvoServer* current = findCandidate([](const ZarvoServer& s) { return s.selected; });

    // The core's automatic selector is in charge: only a UDP server it chose is our business.
    const bool autoInCharge = code.isEmpty() && !current && state->autoServer && state->autoServer->selected;
    if (autoInCharge) {
        const QString usedTag = state->autoServer->selectedTag;
        current = findCandidate([&](const ZarvoServer& s) { return s.tag == usedTag; });
        if (!current || !current->udp) co_return;
    }

    const ZarvoServer best = *bestFound;
    const int bestDelay = best.delay;
    const bool bestAlive = measured(bestDelay);
    const bool currentAlive = current && current->delay < kNoAnswerDelay;
    const bool udpToTcp = currentAlive && current->udp && !best.udp;
    const bool switchToTcp = udpToTcp && bestAlive;
    const bool deadCurrent = current && current->delay >= kNoAnswerDelay && bestAlive;
    const bool hasCurrent = current != nullptr;

    const auto repository = container.read(proxyRepositoryProvider);
    const QString groupTag = QString::fromStdString(group->tag());
    const qint64 now = container.scheduler().wallClockMs();
    if (udpToTcp && bestDelay <= 0 && now - _lastUrlTestMs > kUrlTestGapMs) {
        _lastUrlTestMs = now;
        startDetached(repository->urlTest(groupTag));
    }

    if (currentAlive && !force && !switchToTcp) co_return;
    if (!force && now - _lastSwitchMs < kSwitchGapMs) co_return;
    if (best.selected) co_return;
    if (hasCurrent && !switchToTcp && !deadCurrent && !force) co_return;

    _lastSwitchMs = now;
    QString was = QString::fromStdString(group->selected());
    if (autoInCharge) was += QLatin1Char('/') + state->autoServer->selectedTag;
    countryLog().info(QStringLiteral("zarvo country: ") + (code.isEmpty() ? QStringLiteral(u"авто") : code) + QStringLiteral(u" → ") +
                      best.tag + QStringLiteral(" (was ") + was + QLatin1Char(')'));
    auto selecting = repository->selectProxy(groupTag, best.tag);
    co_await selecting;
    if (bestDelay <= 0) startDetached(repository->urlTest(groupTag));
}

const state::Provider<std::shared_ptr<ZarvoCountryGuard>> zarvoCountryGuardProvider(
    QStringLiteral("zarvoCountryGuardProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        auto guard = std::make_shared<ZarvoCountryGuard>(ref.container());
        std::weak_ptr<ZarvoCountryGuard> weak = guard;
        // Each group the core sends makes a state of its own once counted.
        ref.listen(zarvoConnectedCountriesProvider, [weak](const auto&, const state::AsyncValue<ZarvoCountriesState>& next) {
            const auto* state = next.isData() ? next.valueOrNull() : nullptr;
            if (!state || !state->group) return;
            if (const auto guard = weak.lock()) startDetached(guard->apply());
        });
        return guard;
    });

// ---- Actions --------------------------------------------------------------------------------------

QCoro::Task<void> ZarvoCountryActions::choose(QString code) {
    state::Container& container = _container;
    container.notifier(zarvoCountryPref)->update(code);
    const auto group = container.read(zarvoGroupProvider);
    if (!group) co_return;  // the guard applies the choice once connected
    if (!code.isEmpty()) {
        const auto guard = container.read(zarvoCountryGuardProvider);
        auto applying = guard->apply(true);
        co_await applying;
        co_return;
    }
    // Automatic: back to the core's own automatic selector.
    const auto member = std::find_if(group->items().begin(), group->items().end(), [](const tcore::OutboundInfo& m) { return m.isgroup(); });
    if (member == group->items().end() || group->selected() == member->tag()) co_return;
    const auto repository = container.read(proxyRepositoryProvider);
    auto selecting = repository->selectProxy(QString::fromStdString(group->tag()), QString::fromStdString(member->tag()));
    co_await selecting;
}

QCoro::Task<void> ZarvoCountryActions::refreshPing() {
    state::Container& container = _container;
    if (!container.read(serviceRunningProvider)) {
        container.invalidate(zarvoProbeProvider);
        co_return;
    }
    const auto group = container.read(zarvoGroupProvider);
    if (!group) co_return;
    const auto repository = container.read(proxyRepositoryProvider);
    auto testing = repository->urlTest(QString::fromStdString(group->tag()));
    co_await testing;
}

const state::Provider<std::shared_ptr<ZarvoCountryActions>> zarvoCountryActionsProvider(
    QStringLiteral("zarvoCountryActionsProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return std::make_shared<ZarvoCountryActions>(ref.container()); });

}  // namespace zarvo
