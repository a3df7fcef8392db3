/*
 * Reads a loosely typed map into a record of other VPNs, gives that record its text forms, and
 * provides the default guard. fromMap starts from an all-empty record and fills in just the
 * entries whose type fits, so malformed input leaves defaults instead of raising an error.
 */
#include "core/model/foreign_vpn.h"

#include <QStringList>

namespace zarvo {

namespace {

QString listText(const QStringList& items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

// Both list types count, because a list of plain strings may arrive as a QStringList; toList()
// converts either one.
bool isList(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// The type is checked first because toBool() also converts other types: the number 1 or the text
// "true" would otherwise set the flag.
bool flag(const QVariantMap& map, const QString& key) {
    const auto value = map.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

class NoForeignVpnGuard final : public ForeignVpnGuard {
public:
    QCoro::Task<std::optional<ZarvoForeignVpnInfo>> preflightBlock() override { co_return std::nullopt; }
};

}  // namespace

QString ZarvoVpnApp::toString() const {
    return QStringLiteral("ZarvoVpnApp(package: %1, label: %2)").arg(package, label);
}

ZarvoForeignVpnInfo ZarvoForeignVpnInfo::fromMap(const std::optional<QVariantMap>& map) {
    ZarvoForeignVpnInfo info;
    if (!map) return info;
    if (const auto apps = map->value(QStringLiteral("apps")); isList(apps)) {
        for (const auto& item : apps.toList()) {
            // An item that is not a map is skipped, and the remaining items are still read.
            if (item.typeId() != QMetaType::QVariantMap) continue;
            const auto app = item.toMap();
            const QString package = app.value(QStringLiteral("package")).toString();
            const auto label = app.value(QStringLiteral("label"));
            // Only a missing or null label falls back to the package; an empty label that is
            // present is kept.
            info.apps.append(ZarvoVpnApp{package, label.isNull() ? package : label.toString()});
        }
    }
    if (const auto interfaces = map->value(QStringLiteral("interfaces")); isList(interfaces)) {
        for (const auto& item : interfaces.toList()) info.interfaces.append(item.toString());
    }
    info.active = flag(*map, QStringLiteral("active"));
    if (const auto package = map->value(QStringLiteral("always_on_package")); package.typeId() == QMetaType::QString)
        info.alwaysOnPackage = package.toString();
    info.alwaysOnSelf = flag(*map, QStringLiteral("always_on_self"));
    info.alwaysOnForeign = flag(*map, QStringLiteral("always_on_foreign"));
    return info;
}

std::optional<QString> ZarvoForeignVpnInfo::alwaysOnForeignLabel() const {
    // Both are needed: the flag says that the always-on VPN is another app, the package says which
    // one. With either absent there is no label.
    if (!alwaysOnForeign || !alwaysOnPackage) return std::nullopt;
    for (const auto& app : apps)
        if (app.package == *alwaysOnPackage) return app.label;
    // The package is not among the known apps, so its own name stands in for the label.
    return alwaysOnPackage;
}

QString ZarvoForeignVpnInfo::toString() const {
    QStringList appTexts;
    for (const auto& app : apps) appTexts.append(app.toString());
    const auto boolText = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // All values go into one arg() call, so a "%1" inside an interface name or label stays plain
    // text and is not taken for a placeholder.
    return QStringLiteral("ZarvoForeignVpnInfo(interfaces: %1, active: %2, apps: %3, alwaysOnPackage: %4, "
                          "alwaysOnSelf: %5, alwaysOnForeign: %6)")
        .arg(listText(interfaces), boolText(active), listText(appTexts),
             alwaysOnPackage ? *alwaysOnPackage : QStringLiteral("null"), boolText(alwaysOnSelf),
             boolText(alwaysOnForeign));
}

QString ZarvoForeignVpnBlock::toString() const {
    const auto boolText = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("foreign VPN blocks connection (active=%1, alwaysOnForeign=%2)")
        .arg(boolText(info.active), boolText(info.alwaysOnForeign));
}

const state::Provider<std::shared_ptr<ForeignVpnGuard>> foreignVpnGuardProvider(
    QStringLiteral("foreignVpnGuardProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ForeignVpnGuard> { return std::make_shared<NoForeignVpnGuard>(); });

}  // namespace zarvo
