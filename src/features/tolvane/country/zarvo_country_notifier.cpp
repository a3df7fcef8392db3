#include "features/tolvane/country/zarvo_country_notifier.h"

#include "core/logger/logger.h"
#include "core/state/one_shot.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/tolvane/country/zarvo_country_guard.h"
#include "utils/base64.h"
#include "utils/detached_task.h"
#include "utils/json_depth.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace zarvo {

namespace {

const log::Logger& countryLog() { return log::Logger::bootstrap(); }

bool measured(int delay) { return delay > 0 && delay < kNoAnswerDelay; }

// The text form of a JSON value: a string as it is, nothing as the empty text, anything else as
// JSON.
QString jsonText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::expected<std::vector<ZarvoServer>, QString> serversFromJson(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (jsonNestsDeeperThan(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return std::unexpected(QString::fromStdString(jsonTooDeepText()));
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's own text quotes the text it read last, which may hold a server's password.
        return std::unexpected(QStringLiteral("the configuration is not valid JSON (at byte %1)").arg(e.byte));
    } catch (const std::exception&) {
        return std::unexpected(QStringLiteral("the configuration is not valid JSON"));
    }
    if (!document.is_object()) return std::unexpected(QStringLiteral("the configuration is not a JSON object"));
    std::vector<ZarvoServer> servers;
    const auto outbounds = document.find("outbounds");
    if (outbounds == document.end() || outbounds->is_null()) return servers;
    if (!outbounds->is_array()) return std::unexpected(QStringLiteral("\"outbounds\" is not a list"));
    for (const auto& element : *outbounds) {
        if (!element.is_object()) continue;
        const QString tag = jsonText(element, "tag");
        const QString host = jsonText(element, "server");
        bool numeric = false;
        const int port = jsonText(element, "server_port").toInt(&numeric);
        if (host.isEmpty() || tag.isEmpty()) continue;
        const QString code = countryCodeOfTag(tag);
        if (code.isEmpty()) continue;
        servers.push_back(ZarvoServer{tag, code, 0, host, numeric ? port : 0, false, {}});
    }
    return servers;
}

// Base64 in either alphabet, padded or not, of UTF-8 text.
std::optional<QString> decodeSubscription(const QString& text) {
    QString padded = text;
    if (padded.size() % 4 == 1) return std::nullopt;
    while (padded.size() % 4 != 0) padded += u'=';
    const auto bytes = decodeBase64Strict(padded);
    if (!bytes) return std::nullopt;
    return decodeUtf8Strict(*bytes);
}

std::vector<ZarvoServer> serversFromLinks(const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    std::vector<ZarvoServer> servers;
    for (const QString& rawLine : text.split(lineBreaks)) {
        const QString line = rawLine.trimmed();
        const QUrl url(line, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty()) continue;
        // Percent escapes decoded as UTF-8; a plus sign is not a space here.
        const QString tag = QUrl::fromPercentEncoding(url.fragment(QUrl::FullyEncoded).toUtf8());
        const QString code = countryCodeOfTag(tag);
        if (code.isEmpty()) continue;
        int defaultPort = 0;
        if (url.scheme() == u"http") defaultPort = 80;
        else if (url.scheme() == u"https") defaultPort = 443;
        servers.push_back(ZarvoServer{tag, code, 0, url.host(), url.port(defaultPort), false, {}});
    }
    return servers;
}

ZarvoServer serverOfMember(const tcore::OutboundInfo& member, const QString& code, const std::string& groupSelected) {
    return ZarvoServer{QString::fromStdString(member.tag()), code, member.urltestdelay(), {}, 0, groupSelected == member.tag(), {}};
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

// The group's current value, when it holds a group.
std::optional<tcore::OutboundGroup> currentGroup(state::Container& container) {
    const auto value = container.read(zarvoGroupProvider);
    const auto* group = value.valueOrNull();
    if (!group || !*group) return std::nullopt;
    return **group;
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

std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfig(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'{')) return serversFromJson(trimmed);
    if (trimmed.contains(QLatin1String("://"))) return serversFromLinks(trimmed);
    const auto decoded = decodeSubscription(trimmed);
    if (!decoded) return std::vector<ZarvoServer>{};
    return serversFromLinks(*decoded);
}

ZarvoCountriesState countriesFromGroup(const tcore::OutboundGroup& group) {
    ZarvoCountriesState state;
    state.running = true;
    std::vector<ZarvoServer> servers;
    for (const auto& member : group.items()) {
        if (member.isgroup()) {
            // The nested automatic selector: its country is the one of the server it uses now.
            const QString selectedTag = QString::fromStdString(member.groupselectedtag());
            ZarvoServer entry = serverOfMember(member, countryCodeOfTag(selectedTag), group.selected());
            entry.selectedTag = selectedTag;
            state.autoServer = std::move(entry);
            continue;
        }
        const QString code = countryCodeOfTag(QString::fromStdString(member.tag()), QString::fromStdString(member.ipinfo().country_code()));
        if (code.isEmpty()) continue;
        servers.push_back(serverOfMember(member, code, group.selected()));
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
    for (const ZarvoServer& server : servers) {
        auto [it, added] = indexOf.try_emplace(server.code, stats.size());
        if (added) stats.push_back(ZarvoCountryStat{ZarvoCountry::byCode(server.code), {}});
        stats[it->second].servers.push_back(server);
    }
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

const state::StreamProvider<std::optional<tcore::OutboundGroup>> zarvoGroupProvider(
    QStringLiteral("zarvoGroupProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref, state::StreamSink<std::optional<tcore::OutboundGroup>> sink) {
        if (!ref.watch(serviceRunningProvider)) {
            sink.add(std::nullopt);
            return;
        }
        const auto repository = ref.read(proxyRepositoryProvider);
        auto subscription = std::make_shared<state::Subscription>(repository->watchProxies().listen({
            [sink](ProxyResult<std::optional<tcore::OutboundGroup>> group) {
                sink.add(group ? std::move(*group) : std::nullopt);
            },
            {},
            {},
        }));
        ref.onDispose([subscription] { subscription->close(); });
    });

const state::FutureProvider<std::vector<ZarvoServer>> zarvoConfigServersProvider(
    QStringLiteral("zarvoConfigServersProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> QCoro::Task<std::vector<ZarvoServer>> {
        state::Container& container = ref.container();
        ref.watch(activeProfileProvider);
        const auto alive = buildAlive(ref);
        try {
            auto profileLoaded = state::future(container, activeProfileProvider);
            const std::optional<ProfileEntity> profile = co_await profileLoaded;
            if (!*alive || !profile) co_return std::vector<ZarvoServer>{};
            const auto path = container.read(profilePathResolverProvider).file(profile->id());
            if (!path) throw std::runtime_error(path.error().toStdString());
            QFile file(*path);
            if (!file.exists()) co_return std::vector<ZarvoServer>{};
            if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
            auto servers = parseServersFromConfig(QString::fromUtf8(file.readAll()));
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

const state::Provider<state::AsyncValue<ZarvoCountriesState>> zarvoCountriesProvider(
    QStringLiteral("zarvoCountriesProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        using Value = state::AsyncValue<ZarvoCountriesState>;
        const auto& group = ref.watch(zarvoGroupProvider);
        if (const auto* held = group.valueOrNull(); held && *held) return Value::data(countriesFromGroup(**held));

        const auto servers = ref.watch(zarvoConfigServersProvider);
        if (const auto* error = servers.errorOrNull()) return Value::error(*error);
        const auto probes = ref.watch(zarvoProbeProvider);
        // Delays of the last finished pass of probes: a pass measuring again keeps the previous
        // delays until its own arrive; before the first pass every server is unmeasured.
        const QHash<QString, int> none;
        const QHash<QString, int>& delays = probes.valueOrNull() ? *probes.valueOrNull() : none;
        const auto stateOf = [&](const std::vector<ZarvoServer>& list) {
            std::vector<ZarvoServer> copies;
            copies.reserve(list.size());
            for (const ZarvoServer& server : list) {
                ZarvoServer copy = server;
                copy.delay = delays.value(server.tag, 0);
                copy.selected = false;
                copy.selectedTag.clear();
                copies.push_back(std::move(copy));
            }
            ZarvoCountriesState state;
            state.countries = groupByCountry(copies);
            return state;
        };
        const auto* list = servers.valueOrNull();
        if (servers.isData()) return Value::data(stateOf(*list));
        // Loading: the previous list's state is kept beside it.
        if (list) return Value::loading().withPrevious(Value::data(stateOf(*list)));
        return Value::loading();
    });

const PreferenceProvider<QString> zarvoCountryPref = PreferencesNotifier<QString>::create(QStringLiteral("zarvo_country"), QString());

// ---- Guard ----------------------------------------------------------------------------------------

QCoro::Task<void> ZarvoCountryGuard::apply(bool force) {
    const auto self = shared_from_this();
    state::Container& container = _container;
    const QString code = container.read(zarvoCountryPref);
    const auto group = currentGroup(container);
    if (!group) co_return;
    const auto stateValue = container.read(zarvoCountriesProvider);
    const ZarvoCountriesState* state = stateValue.valueOrNull();
    if (!state) co_return;

    std::vector<ZarvoServer> candidates;
    if (!code.isEmpty()) {
        const ZarvoCountryStat* country = state->byCode(code);
        if (!country) co_return;
        candidates = country->servers;
    } else {
        for (const ZarvoCountryStat& country : state->countries) candidates.insert(candidates.end(), country.servers.begin(), country.servers.end());
    }
    if (candidates.empty()) co_return;

    const auto findCandidate = [&](auto&& pred) -> std::optional<ZarvoServer> {
        const auto it = std::find_if(candidates.begin(), candidates.end(), pred);
        return it == candidates.end() ? std::nullopt : std::optional<ZarvoServer>(*it);
    };
    std::optional<ZarvoServer> current = findCandidate([](const ZarvoServer& s) { return s.selected; });

    // The core's automatic selector is in charge: only a UDP server it chose is our business.
    const bool autoInCharge = code.isEmpty() && !current && state->autoServer && state->autoServer->selected;
    if (autoInCharge) {
        const QString usedTag = state->autoServer->selectedTag;
        current = findCandidate([&](const ZarvoServer& s) { return s.tag == usedTag; });
        if (!current || !isUdpProtocolTag(current->tag)) co_return;
    }

    const ZarvoServer best = rankServers(candidates).front();
    const int bestDelay = best.delay;
    const bool bestAlive = measured(bestDelay);
    const bool currentAlive = current && current->delay < kNoAnswerDelay;
    const bool udpToTcp = currentAlive && isUdpProtocolTag(current->tag) && !isUdpProtocolTag(best.tag);
    const bool switchToTcp = udpToTcp && bestAlive;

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
    const bool deadCurrent = current && current->delay >= kNoAnswerDelay && bestAlive;
    if (current && !switchToTcp && !deadCurrent && !force) co_return;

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
        ref.listen(zarvoGroupProvider, [weak](const auto&, const state::AsyncValue<std::optional<tcore::OutboundGroup>>& next) {
            const auto* group = next.isData() ? next.valueOrNull() : nullptr;
            if (!group || !*group) return;
            if (const auto guard = weak.lock()) startDetached(guard->apply());
        });
        return guard;
    });

// ---- Actions --------------------------------------------------------------------------------------

QCoro::Task<void> ZarvoCountryActions::choose(QString code) {
    state::Container& container = _container;
    container.notifier(zarvoCountryPref)->update(code);
    const auto group = currentGroup(container);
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
    const auto group = currentGroup(container);
    if (!group) co_return;
    const auto repository = container.read(proxyRepositoryProvider);
    auto testing = repository->urlTest(QString::fromStdString(group->tag()));
    co_await testing;
}

const state::Provider<std::shared_ptr<ZarvoCountryActions>> zarvoCountryActionsProvider(
    QStringLiteral("zarvoCountryActionsProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return std::make_shared<ZarvoCountryActions>(ref.container()); });

}  // namespace zarvo
