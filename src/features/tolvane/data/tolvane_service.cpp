/*
 * Sends the GET requests for subscriptions, mirror lists and pairing, and stores what comes back
 * through TolvaneFiles. A pick builds an ordered candidate list from the stored key and mirrors,
 * probes it one by one, and on the first hit starts a refresh that rewrites the mirrors file,
 * which later picks and pairing passes read again. Pairing asks one origin after another until a
 * key is saved or the pass ends. Mirror addresses go through the address policy before they are
 * saved and again after they are read. The free coroutines own their arguments, so a detached one
 * does not need the service object to stay alive.
 */
#include "features/tolvane/data/tolvane_service.h"

#include "core/http_client/dio_http_client.h"
#include "core/logger/logger.h"
#include "utils/detached_task.h"
#include "utils/json_depth.h"

#include <QStringDecoder>

namespace zarvo {

namespace {

const QString kUserAgent = QStringLiteral("Zarvo");

const log::Logger& logger() { return log::Logger::bootstrap(); }

// What one request gave: a status (0 when none came) with its body, or the failure.
struct Answer {
    int status = 0;
    QByteArray body;
    QString error;
};

// One GET with a client of its own: directly, sent once, all of it within `limit` (a server that
// trickles its answer is given up like one that says nothing).
QCoro::Task<Answer> fetch(QString url, std::chrono::milliseconds limit) {
    DioHttpClient client(limit, kUserAgent);
    client.setMaxRetries(0);
    client.setTotalLimit(limit);
    auto getting = client.get<QByteArray>(url);
    auto result = co_await getting;
    Answer answer;
    if (result) {
        answer.status = result->statusCode;
        answer.body = std::move(result->data);
    } else if (const auto status = result.error().statusCode()) {
        // A failure that carries a status is still an answer: error stays empty, so callers can
        // act on a 402, 403 or 404 by its number.
        answer.status = *status;
        answer.body = result.error().response->data;
    } else {
        // The status stays 0 here. Callers log this text, and the address in it can hold a key or
        // token, so it is masked first.
        answer.error = tolvane::masked(result.error().toString(), url);
    }
    co_return answer;
}

// The body as strict UTF-8, or none.
std::optional<QString> strictUtf8(const QByteArray& body) {
    // Stateless makes a sequence cut off at the end of the body an error, instead of holding it
    // back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object, and the assignment to a QString is what runs the conversion.
    // With auto here, hasError would be asked before any byte was decoded.
    QString text = decoder.decode(body);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The body decoded as JSON (strict UTF-8, bounded nesting); throws what cannot be read.
nlohmann::ordered_json decodeJson(const QByteArray& body) {
    const auto text = strictUtf8(body);
    if (!text) throw std::runtime_error("the answer is not UTF-8");
    const std::string utf8 = text->toStdString();
    if (jsonNestsDeeperThan(utf8)) throw std::runtime_error("the answer " + jsonTooDeepText());
    return nlohmann::ordered_json::parse(utf8);
}

// The texts of a "mirrors" value (absent: none; not a list: an error).
QStringList mirrorTexts(const nlohmann::ordered_json& object) {
    if (!object.is_object() || !object.contains("mirrors") || object.at("mirrors").is_null()) return {};
    const auto& mirrors = object.at("mirrors");
    if (!mirrors.is_array()) throw std::runtime_error("\"mirrors\" is not a list");
    QStringList out;
    // Elements are not filtered here: a number 7 comes out as "7", and the callers' "http" test
    // drops it.
    for (const auto& element : mirrors) out << tolvane::jsonText(element);
    return out;
}

QStringList allowedOnly(const QStringList& addresses, const TolvaneAddressPolicy& policy) {
    QStringList out;
    for (const QString& a : addresses)
        if (policy.allows(a)) out << a;
    return out;
}

QCoro::Task<int> probeWith(QString url, std::chrono::milliseconds limit) {
    auto fetching = fetch(url, limit);
    const Answer answer = co_await fetching;
    if (!answer.error.isEmpty() || answer.status == 0) {
        logger().debug(QStringLiteral("tolvane profile: ") + tolvane::hostAndPort(url) + QStringLiteral(" unreachable: ") +
                       (answer.error.isEmpty() ? QStringLiteral("no answer") : answer.error));
        co_return 0;
    }
    // Passed on without a look at the body, so that the pick can tell a 402 from other failures.
    if (answer.status != 200) co_return answer.status;
    const auto text = strictUtf8(answer.body);
    if (!text) {
        logger().debug(QStringLiteral("tolvane profile: ") + tolvane::hostAndPort(url) +
                       QStringLiteral(" unreachable: the subscription is not UTF-8"));
        co_return 0;
    }
    // A 200 with a blank body, such as a lone line break, counts as 0, so the pick moves on to the
    // next candidate.
    co_return text->trimmed().isEmpty() ? 0 : 200;
}

QCoro::Task<> refreshWith(QString sub, std::shared_ptr<TolvaneFiles> files, TolvaneEndpoints endpoints) {
    // An address without this path part gets no request at all, and the mirrors file stays as it
    // is.
    if (!sub.contains(QStringLiteral("/zarvo/"))) co_return;
    auto fetching = fetch(sub + QStringLiteral("/mirrors"), endpoints.probeLimit);
    const Answer answer = co_await fetching;
    if (!answer.error.isEmpty()) {
        logger().debug(QStringLiteral("tolvane profile: mirrors refresh failed: ") + answer.error);
        co_return;
    }
    if (answer.status != 200) co_return;
    try {
        const auto doc = decodeJson(answer.body);
        QStringList mirrors;
        for (const QString& m : mirrorTexts(doc))
            if (m.startsWith(QStringLiteral("http")) && endpoints.policy.allows(m)) mirrors << m;
        // Saving an empty list would wipe the mirrors that later picks and pairing passes start
        // from.
        if (mirrors.isEmpty()) co_return;
        // The returned failure is turned into an exception so that it ends in the same log line as
        // an unreadable answer.
        if (auto saved = files->saveMirrors(mirrors); !saved) throw std::runtime_error(saved.error().toStdString());
        logger().info(QStringLiteral("tolvane profile: mirrors saved (%1)").arg(mirrors.size()));
    } catch (const std::exception& e) {
        logger().debug(QStringLiteral("tolvane profile: mirrors refresh failed: ") + tolvane::masked(QString::fromUtf8(e.what()), sub));
    }
}

// What a pairing base answered: a key saved, the pass ended (403, 404), or ask the next one.
enum class PairStep { saved, endPass, next };

QCoro::Task<PairStep> askBase(QString origin, QString code, QString token, std::shared_ptr<TolvaneFiles> files,
                              TolvaneEndpoints endpoints) {
    const QString url = origin + QStringLiteral("/zarvo/pair/") + code + QStringLiteral("?t=") + token;
    auto fetching = fetch(url, endpoints.pairingLimit);
    Answer answer = co_await fetching;
    if (!answer.error.isEmpty()) {
        // The requested address carries the token in its query, so the token is replaced here on
        // top of the masking in fetch.
        logger().debug(QStringLiteral("pairing: ") + origin + QStringLiteral(" failed: ") + answer.error.replace(token, QStringLiteral("***")));
        co_return PairStep::next;
    }
    // These two are taken as an answer about the code itself, so no other base is asked. A 500, a
    // timeout or an unusable body only moves the pass on.
    if (answer.status == 403 || answer.status == 404) co_return PairStep::endPass;
    if (answer.status != 200) co_return PairStep::next;
    try {
        const auto doc = decodeJson(answer.body);
        if (!doc.is_object() || !doc.contains("sub")) co_return PairStep::next;
        const QString sub = tolvane::jsonText(doc.at("sub"));
        if (!sub.startsWith(QStringLiteral("http"))) co_return PairStep::next;
        // The two policy checks differ in effect: a refused "sub" discards the whole answer, while
        // a refused mirror below is merely left out.
        if (!endpoints.policy.isKeyAddress(sub)) {
            logger().warning(QStringLiteral("pairing: ") + origin + QStringLiteral(" gave an address that is refused"));
            co_return PairStep::next;
        }
        QStringList mirrors;
        for (const QString& m : mirrorTexts(doc))
            if (m.startsWith(QStringLiteral("http")) && endpoints.policy.allows(m)) mirrors << m;
        // A failed write throws to the handler below and counts as next, so saved is reported only
        // after saveKey succeeded. That call also raises the key version, which marks runs with
        // the earlier key as stale.
        if (auto saved = files->saveKey(sub, mirrors); !saved) throw std::runtime_error(saved.error().toStdString());
        logger().info(QStringLiteral("pairing: key received via ") + origin);
        co_return PairStep::saved;
    } catch (const std::exception& e) {
        logger().debug(QStringLiteral("pairing: ") + origin + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        co_return PairStep::next;
    }
}

QCoro::Task<bool> pollWith(QStringList bases, QString code, QString token, std::shared_ptr<TolvaneFiles> files,
                           TolvaneEndpoints endpoints) {
    // The bases are asked strictly in turn, each with its own limit, so three silent ones can take
    // three times pairingLimit. False means either an ended pass or a list that ran out, and an
    // empty list gives it at once.
    for (const QString& origin : bases) {
        auto asking = askBase(origin, code, token, files, endpoints);
        const PairStep step = co_await asking;
        if (step == PairStep::saved) co_return true;
        if (step == PairStep::endPass) co_return false;
    }
    co_return false;
}

}  // namespace

TolvaneService::TolvaneService(Deps deps)
    : _d(std::make_shared<Shared>(Shared{std::move(deps.files), std::move(deps.endpoints), std::move(deps.setAccess)})) {}

void TolvaneService::setAccess(ZarvoAccess access) const {
    // The callback is optional, and calling an empty std::function would throw.
    if (_d->setAccess) _d->setAccess(access);
}

QStringList TolvaneService::storedMirrors() const { return allowedOnly(_d->files->storedMirrors(), _d->endpoints.policy); }

std::expected<QStringList, QString> TolvaneService::subscriptionCandidates() const {
    QStringList collected;
    const auto key = _d->files->storedKey();
    if (key) {
        const QString sub = tolvane::jsonText(key->at("sub"));
        const QString segment = tolvane::keySegment(sub);
        // Only mirrors that contain this key's segment are tried, so a list left from a different
        // key does not lead the pick to that key's addresses.
        for (const QString& m : storedMirrors())
            if (m.contains(segment)) collected << m;
        const nlohmann::ordered_json keyMirrors = key->value("mirrors", nlohmann::ordered_json());
        // Null is let through because a range loop over a null JSON value runs zero times.
        if (!keyMirrors.is_null() && !keyMirrors.is_array()) return std::unexpected(QStringLiteral("\"mirrors\" is not a list"));
        QStringList listed;
        for (const auto& element : keyMirrors) listed << tolvane::jsonText(element);
        // The order decides what is tried first: matching stored mirrors, then the key file's own
        // mirrors, and the key's address last.
        collected << allowedOnly(listed, _d->endpoints.policy) << sub;
    } else if (_d->endpoints.tolvaneBuild()) {
        // Without a key, the built-in addresses are candidates only in this build. Otherwise the
        // list stays empty and the pick finds nothing.
        collected << storedMirrors() << _d->endpoints.primary << _d->endpoints.fallbacks();
    }
    QStringList out;
    for (const QString& c : collected)
        if (c.startsWith(QStringLiteral("http"))) tolvane::appendUnique(out, c);
    return out;
}

QCoro::Task<int> TolvaneService::probe(QString url) const { return probeWith(std::move(url), _d->endpoints.probeLimit); }

QCoro::Task<std::expected<SubscriptionPick, QString>> TolvaneService::pickSubscriptionUrl() const {
    const auto candidates = subscriptionCandidates();
    if (!candidates) co_return std::unexpected(candidates.error());
    // This coroutine suspends at each probe, and the service may be gone when it resumes. After
    // this line it uses only the local copy and free functions, never a member.
    const auto d = _d;
    bool expired = false;
    for (const QString& url : *candidates) {
        auto probing = probeWith(url, d->endpoints.probeLimit);
        const int status = co_await probing;
        if (status == 200) {
            logger().info(QStringLiteral("tolvane profile: using ") + tolvane::hostAndPort(url));
            // The pick returns without waiting for the refresh. The refresh holds its own copies
            // of the address, the files pointer and the endpoints.
            startDetached(refreshWith(url, d->files, d->endpoints));
            co_return SubscriptionPick{url, false};
        }
        // One 402 is remembered across the remaining candidates: 402, 0, 500 ends as expired. With
        // 402 and then 200, the pick returns that address with expired false and leaves the access
        // state alone.
        expired = expired || status == 402;
    }
    if (expired) {
        logger().warning(QStringLiteral("tolvane profile: key expired (402)"));
        if (d->setAccess) d->setAccess(ZarvoAccess::expired);
    }
    co_return SubscriptionPick{std::nullopt, expired};
}

QCoro::Task<> TolvaneService::refreshMirrors(QString sub) const { return refreshWith(std::move(sub), _d->files, _d->endpoints); }

QStringList TolvaneService::pairingBases() const {
    QStringList collected = storedMirrors();
    collected << _d->endpoints.primary << _d->endpoints.fallbacks();
    const QString rawHost = _d->endpoints.rawHost();
    QStringList out;
    for (const QString& address : collected) {
        if (!address.startsWith(QStringLiteral("http"))) continue;
        // The empty test is needed because contains is true for an empty string, which would drop
        // each address.
        if (!rawHost.isEmpty() && address.contains(rawHost)) continue;
        // Pairing needs only the origin, so two mirrors that differ just in their path become one
        // base. An address that yields no origin is skipped.
        if (const auto origin = tolvane::originOf(address)) tolvane::appendUnique(out, *origin);
    }
    return out;
}

QCoro::Task<bool> TolvaneService::pollPairing(QString code, QString token) const {
    // The bases are worked out once, before the first request, so mirrors saved during a pass
    // count from the next one on.
    return pollWith(pairingBases(), std::move(code), std::move(token), _d->files, _d->endpoints);
}

}  // namespace zarvo
