/*
 * Answers profile reads with values built anew inside each call, and keeps no list that a write
 * could change. The two watch methods call their listener once, before they return, and then
 * forget it, so a test sees one delivery and no updates. Writes complete at once with a default
 * result, except `upsertRemote`, which stays suspended on the one-shot held by the object. As no
 * call alters what another returns, they can be made in any order.
 */
#pragma once

// Profiles faked for tests and pictures: fixed sample rows, nothing stored.

#include "core/state/one_shot.h"
#include "features/profile/data/profile_repository.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace zarvo::test {

// A repository of sample profiles: one remote profile with a configuration of a few outbounds (the
// active one, for the profile details page), and a list of every kind of tile.
class SampleProfileRepository final : public ProfileRepository {
public:
    QCoro::Task<ProfileResult<void>> init() override { co_return ProfileResult<void>{}; }
    // The id asked for is ignored: whatever it is, the answer is profile "1", so the not-found
    // case cannot be tested here. The dates are fixed, unlike in the watch methods, which count
    // from the current time.
    QCoro::Task<ProfileResult<std::optional<ProfileEntity>>> getById(QString) override {
        RemoteProfileEntity remote;
        remote.id = QStringLiteral("1");
        remote.active = true;
        remote.name = QStringLiteral("Europe Plus");
        remote.url = QStringLiteral("https://sub.example.net/link/Gk3pQ2?format=singbox");
        remote.lastUpdate = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
        remote.options = ProfileOptions{std::chrono::hours(12)};
        SubscriptionInfo info;
        info.upload = 1288490188;
        info.download = 7516192768;
        info.total = 107374182400;
        info.expire = QDateTime(QDate(2027, 1, 31), QTime(0, 0));
        remote.subInfo = info;
        co_return std::optional<ProfileEntity>(ProfileEntity(std::move(remote)));
    }
    state::Subscription watchActiveProfile(Listener<std::optional<ProfileEntity>> listener) override {
        RemoteProfileEntity remote;
        remote.id = QStringLiteral("1");
        remote.active = true;
        remote.name = QStringLiteral("Europe Plus");
        remote.url = QStringLiteral("https://sub.example.net/link/1");
        remote.lastUpdate = QDateTime::currentDateTime();
        SubscriptionInfo info;
        info.upload = 1288490188;
        info.download = 7516192768;
        info.total = 107374182400;
        info.expire = QDateTime::currentDateTime().addDays(46);
        remote.subInfo = info;
        // The listener runs before the caller has the subscription, so it must not rely on that.
        // The entity is moved in, as `remote` is not used again.
        listener(std::optional<ProfileEntity>(ProfileEntity(std::move(remote))));
        return {};
    }
    // A few profiles for the profile list: with figures (usable, far off, expired, used up) and local.
    state::Subscription watchAll(Listener<std::vector<ProfileEntity>> listener, ProfilesSort, SortMode) override {
        // One clock reading serves all rows, so their update times are equal and the expiry
        // offsets count from the same moment. The sort arguments are ignored: rows arrive in the
        // order they are added below.
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<ProfileEntity> list;
        const auto remote = [&](const char* id, const char* name, bool active, qint64 used, qint64 total, QDateTime expire) {
            RemoteProfileEntity r;
            r.id = QString::fromLatin1(id);
            r.active = active;
            r.name = QString::fromUtf8(name);
            r.url = QStringLiteral("https://sub.example.net/link/") + r.id;
            r.lastUpdate = now;
            SubscriptionInfo info;
            // Download takes the remainder instead of four fifths, so integer division loses no
            // byte: 8.5 GiB is 9126805504, which splits into 1825361100 up and 7301444404 down,
            // adding up to `used` again.
            info.upload = used / 5;
            info.download = used - used / 5;
            info.total = total;
            info.expire = expire;
            r.subInfo = info;
            list.emplace_back(std::move(r));
        };
        // The 64-bit type carries over to the products below; 100 * gib would overflow a 32-bit
        // int.
        constexpr qint64 gib = 1LL << 30;
        remote("1", "Europe Plus", true, 8 * gib + gib / 2, 100 * gib, now.addDays(46));
        remote("2", "Unlimited Premium Worldwide Subscription With A Long Name", false, 320 * gib, 20LL * 1024 * gib, now.addDays(800));
        remote("3", "Trial", false, 2 * gib, 10 * gib, now.addDays(-2));
        remote("4", "Monthly 50 GB", false, 50 * gib, 50 * gib, now.addDays(12));
        LocalProfileEntity local;
        local.id = QStringLiteral("5");
        local.name = QStringLiteral("Home server");
        local.lastUpdate = now;
        list.emplace_back(std::move(local));
        listener(std::move(list));
        return {};
    }
    QCoro::Task<ProfileResult<QString>> getRawConfig(QString) override { co_return config(); }
    QCoro::Task<ProfileResult<QString>> generateConfig(QString) override { co_return config(); }
    // A download that never ends: the add sheet's loading view stays in the picture.
    QCoro::Task<ProfileResult<void>> upsertRemote(QString, std::optional<UserOverride>, std::optional<CancelToken>) override {
        // The local copy lives in the coroutine frame and keeps the one-shot alive while the task
        // is suspended, even if the repository is destroyed first.
        auto never = _never;
        co_await *never;
        co_return ProfileResult<void>{};
    }
    QCoro::Task<ProfileResult<void>> addLocal(QString) override { co_return ProfileResult<void>{}; }
    QCoro::Task<ProfileResult<void>> offlineUpdate(ProfileEntity, QString) override { co_return ProfileResult<void>{}; }
    QCoro::Task<ProfileResult<void>> validateConfig(QString, QString, QString) override { co_return ProfileResult<void>{}; }
    // The arguments are dropped, so a deleted or newly activated profile still shows up unchanged
    // in later reads.
    QCoro::Task<ProfileResult<void>> deleteById(QString, bool) override { co_return ProfileResult<void>{}; }
    QCoro::Task<ProfileResult<void>> setAsActive(QString) override { co_return ProfileResult<void>{}; }

private:
    std::shared_ptr<state::OneShot<int>> _never = std::make_shared<state::OneShot<int>>();

    static QString config() {
        // The adjacent raw literals join into one JSON text without line breaks, so each piece
        // must carry its own commas. The hysteria2 entry has no tag, unlike the other outbounds.
        return QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select"},)"
                              R"({"type":"vless","tag":"Frankfurt","server":"de.example.net","server_port":443,"flow":"xtls-rprx-vision",)"
                              R"("tls":{"enabled":true,"server_name":"de.example.net","utls":{"enabled":true,"fingerprint":"chrome"}}},)"
                              R"({"type":"trojan","tag":"Tokyo","server":"jp.example.net","server_port":443,"password":"secret",)"
                              R"("transport":{"type":"ws","path":"/ws"}},)"
                              R"({"type":"shadowsocks","tag":"Amsterdam","server":"198.51.100.7","server_port":8388,)"
                              R"("method":"chacha20-ietf-poly1305","password":"s3cret"},)"
                              R"({"type":"hysteria2","server":"hy.example.net","server_port":8443,"password":"letmein"},)"
                              R"({"type":"direct","tag":"direct"}],"endpoints":[]})");
    }
};

}  // namespace zarvo::test
