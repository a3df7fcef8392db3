/*
 * Builds the five diagram levels once and afterwards replaces only the rows inside the two layer
 * containers. Observers of the chain status, the layer modes, the profiles and the translations
 * drive this: each reads the current preferences again and calls fillLayer or showMainProfile, so
 * no copy of the status or mode is kept here. The profile list is the exception: its observer
 * stores ids and names, and the profile rows take them over when they are built. The containers
 * must exist before the levels, which receive them as children.
 */
#include "features/chain/overview/chain_options_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/chain/widget/chain_timeline.h"
#include "features/common/widget/choice_preference_widget.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/settings/widget/settings_rows.h"
#include "singbox/options/config_options.h"
#include "ui/texts.h"
#include "ui/widget/elided_label.h"

#include <QVBoxLayout>

namespace zarvo {

using Options = singbox::ConfigOptions;

namespace {

// Index into the two-element layer arrays: extraSecurity is 0 and unblocker 1, so a third layer
// type needs larger arrays.
constexpr std::size_t at(ChainType type) { return std::size_t(type); }

QString notSetOr(const QString& text, const Translations& texts) {
    return text.isEmpty() ? ui::textAt(texts, u"common.notSet") : text;
}

// A license key as a row shows it: never the key itself, nor its length.
QString maskedKey(const QString& key, const Translations& texts) {
    // Eight bullets whatever the length: a key of 5 characters and one of 26 look the same.
    return key.isEmpty() ? ui::textAt(texts, u"common.notSet") : QString(8, QChar(0x2022));
}

ValuePreferenceWidget<QString>::Options textRow(const char* titleKey, const char* icon, ValuePresenter<QString> presenter = {}) {
    ValuePreferenceWidget<QString>::Options options;
    options.titleKey = QString::fromLatin1(titleKey);
    options.icon = QString::fromLatin1(icon);
    options.presenter = std::move(presenter);
    return options;
}

// A row for a range preference that may also be left empty.
ValuePreferenceWidget<OptionalRange, QString>* noiseRow(state::Container& container,
                                                        const PreferenceProvider<OptionalRange, QString>& preference,
                                                        const char* titleKey, const char* icon, QWidget* parent) {
    return new ValuePreferenceWidget<OptionalRange, QString>(
        container, preference, rangeTileOptions(QString::fromLatin1(titleKey), QString::fromLatin1(icon), /*allowEmpty=*/true),
        parent);
}

// This and the next four functions pick the layer's own copy of a setting, so the row builders
// below can serve both layers. Whatever is not extraSecurity gets the unblocker's preference.
const PreferenceProvider<QString>& licenseKeyOf(ChainType type) {
    return type == ChainType::extraSecurity ? Options::extraSecurityWarpLicenseKey : Options::unblockerWarpLicenseKey;
}
const PreferenceProvider<PsiphonRegion, QString>& regionOf(ChainType type) {
    return type == ChainType::extraSecurity ? Options::extraSecurityPsiphonRegion : Options::unblockerPsiphonRegion;
}
const PreferenceProvider<QString>& conduitPairingOf(ChainType type) {
    return type == ChainType::extraSecurity ? Options::extraSecurityPsiphonConduitPairingId
                                            : Options::unblockerPsiphonConduitPairingId;
}
const PreferenceProvider<std::optional<QString>>& profileIdOf(ChainType type) {
    return type == ChainType::extraSecurity ? Options::extraSecurityProfileId : Options::unblockerProfileId;
}
// The same preference that chooseChainMode writes; a choice in the diagram therefore reaches this
// page through the observer of this provider.
const PreferenceProvider<ChainMode, QString>& modeOf(ChainType type) {
    return type == ChainType::extraSecurity ? Options::extraSecurityMode : Options::unblockerMode;
}

}  // namespace

ChainOptionsPage::ChainOptionsPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("ChainOptionsPage"), QStringLiteral("pages.settings.chain.title"),
                       std::move(back), parent) {
    QWidget* list = body();
    // One container per layer stays for the life of the page; fillLayer empties and refills its
    // layout, so the level around it need not be rebuilt.
    for (ChainType type : {ChainType::extraSecurity, ChainType::unblocker}) {
        auto* rows = new QWidget(list);
        rows->setObjectName(QStringLiteral("rows.") + chainTypeName(type));
        auto* layout = new QVBoxLayout(rows);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        _layers[at(type)] = rows;
        _layerLayouts[at(type)] = layout;
    }
    _mainProfile = new ui::ElidedLabel(QString(), list);
    _mainProfile->setObjectName(QStringLiteral("mainProfile"));
    _mainProfile->setProperty("role", QStringLiteral("hint"));
    // The app and filtering levels match none of the three conditions and are built without
    // children. The array is indexed by the enumerator's value, as timeline() expects.
    for (ChainTimelineLevel level : kChainTimelineLevels) {
        std::vector<QWidget*> children;
        if (level == ChainTimelineLevel::extraSecurity) children.push_back(_layers[at(ChainType::extraSecurity)]);
        if (level == ChainTimelineLevel::unblocker) children.push_back(_layers[at(ChainType::unblocker)]);
        if (level == ChainTimelineLevel::mainProfile) children.push_back(_mainProfile);
        _levels[std::size_t(level)] = new ChainTimeline(container, level, std::move(children));
        addRow(_levels[std::size_t(level)]);
    }

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // While the translations hold no value, the texts from before stay in use.
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    // Both layers are refilled because one status change can touch both: going from extraSecurity
    // to unblocker empties the first and fills the second.
    state::observe(this, container, Options::chainStatus, [this](const auto&, const auto&) {
        fillLayer(ChainType::extraSecurity);
        fillLayer(ChainType::unblocker);
    });
    for (ChainType type : {ChainType::extraSecurity, ChainType::unblocker}) {
        // A mode belongs to one layer, so the other layer's rows are left alone.
        state::observe(this, container, modeOf(type), [this, type](const auto&, const auto&) { fillLayer(type); }, false);
        // The profile row names the layer's current profile.
        state::observe(this, container, chainProfileNotifierProvider(type), [this, type](const auto&, const auto&) {
            // Only the profile mode has a row that depends on this; in the other modes a refill
            // would replace rows for nothing.
            if (_container.read(modeOf(type)) == ChainMode::profile) fillLayer(type);
        }, false);
    }
    state::observe(this, container, activeProfileProvider, [this](const auto&, const auto&) { showMainProfile(); });
    state::observe(this, container, profilesNotifierProvider, [this](const auto&, const state::AsyncValue<std::vector<ProfileEntity>>& next) {
        const std::vector<ProfileEntity>* profiles = next.valueOrNull();
        // Cleared before the check, so a list without a value leaves no profiles to choose from
        // instead of outdated ones.
        _profileIds.clear();
        // A new map each time, not a change to the old one: presenters of existing rows share the
        // old map and keep reading it unchanged until their rows are replaced.
        auto names = std::make_shared<QHash<QString, QString>>();
        if (profiles) {
            _profileIds.reserve(qsizetype(profiles->size()));
            names->reserve(qsizetype(profiles->size()));
            for (const ProfileEntity& profile : *profiles) {
                _profileIds.append(profile.id());
                names->insert(profile.id(), profile.name());
            }
        }
        _profileNames = std::move(names);
        // The rows took their choices and names when they were built, so a layer in profile mode
        // must be filled again to show the new list.
        for (ChainType type : {ChainType::extraSecurity, ChainType::unblocker})
            if (_container.read(modeOf(type)) == ChainMode::profile) fillLayer(type);
    });
}

// Reads the layout itself, so the order is that of the addLayerRow calls; items without a widget
// are skipped.
QList<QWidget*> ChainOptionsPage::layerRows(ChainType type) const {
    QList<QWidget*> rows;
    const QVBoxLayout* layout = _layerLayouts[at(type)];
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* row = layout->itemAt(i)->widget()) rows.append(row);
    return rows;
}

void ChainOptionsPage::fillLayer(ChainType type) {
    QVBoxLayout* layout = _layerLayouts[at(type)];
    // takeAt returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool on = isEnable(type, _container.read(Options::chainStatus));
    _layers[at(type)]->setVisible(on);
    // The old rows are already gone here, so a layer that is off holds none and layerRows returns
    // an empty list.
    if (!on) return;
    switch (_container.read(modeOf(type))) {
    case ChainMode::warp: addWarpRows(type); break;
    case ChainMode::psiphon: addPsiphonRows(type); break;
    case ChainMode::profile: addProfileRow(type); break;
    }
}

// The object name is the row's name within its layer; both layers use the same names, such as
// "licenseKey", and are told apart by their containers.
void ChainOptionsPage::addLayerRow(ChainType type, QWidget* row, const char* name) {
    row->setObjectName(QString::fromLatin1(name));
    _layerLayouts[at(type)]->addWidget(row);
}

void ChainOptionsPage::addWarpRows(ChainType type) {
    QWidget* rows = _layers[at(type)];
    addLayerRow(type,
           new ValuePreferenceWidget<QString>(_container, licenseKeyOf(type),
                                              textRow("pages.settings.chain.warp.licenseKey", "vpn_key", maskedKey), rows),
           "licenseKey");
    // The extra-security layer ends with the licence key. The six rows below edit preferences that
    // exist for the unblocker only, so they are bound to these directly instead of through a
    // function of the type.
    if (type != ChainType::unblocker) return;
    addLayerRow(type,
           new ValuePreferenceWidget<QString>(_container, Options::unblockerWarpCleanIp,
                                              textRow("pages.settings.chain.warp.cleanIp", "flare"), rows),
           "cleanIp");
    addLayerRow(type,
           makePortTile(_container, Options::unblockerWarpPort, nullptr, QStringLiteral("pages.settings.chain.warp.port"),
                        QStringLiteral("port"), rows),
           "port");
    addLayerRow(type, noiseRow(_container, Options::unblockerWarpNoise, "pages.settings.chain.warp.noise.count", "filter_none", rows), "noiseCount");
    addLayerRow(type,
           new ValuePreferenceWidget<QString>(_container, Options::unblockerWarpNoiseMode,
                                              textRow("pages.settings.chain.warp.noise.mode", "power_settings_new"), rows),
           "noiseMode");
    addLayerRow(type, noiseRow(_container, Options::unblockerWarpNoiseSize, "pages.settings.chain.warp.noise.size", "settings_ethernet", rows), "noiseSize");
    addLayerRow(type, noiseRow(_container, Options::unblockerWarpNoiseDelay, "pages.settings.chain.warp.noise.delay", "schedule", rows), "noiseDelay");
}

void ChainOptionsPage::addPsiphonRows(ChainType type) {
    QWidget* rows = _layers[at(type)];
    ChoicePreferenceWidget<PsiphonRegion, QString>::Options region;
    region.titleKey = QStringLiteral("pages.settings.chain.psiphon.selectServerRegion");
    region.icon = QStringLiteral("place");
    // The enumerator is worked out from the entry's position in the table: the third entry is at
    // distance 2 and becomes PsiphonRegion(2). The table must therefore keep the order of the
    // enumerators, and the loop variable must be a reference, since the address of a copy would
    // give no position.
    for (const OptionEnumEntry& entry : OptionEnumTable<PsiphonRegion>::entries)
        region.choices.append(PsiphonRegion(&entry - OptionEnumTable<PsiphonRegion>::entries.data()));
    region.presenter = optionLabel<PsiphonRegion>();
    region.showFlag = true;
    addLayerRow(type, new ChoicePreferenceWidget<PsiphonRegion, QString>(_container, regionOf(type), std::move(region), rows), "region");
    // Unlike the licence key, the pairing id is shown as it is; an empty one reads
    // "common.notSet".
    addLayerRow(type,
           new ValuePreferenceWidget<QString>(
               _container, conduitPairingOf(type),
               textRow("pages.settings.chain.profile.conduitPairingId", "link",
                       [](const QString& id, const Translations& texts) { return notSetOr(id, texts); }),
               rows),
           "conduitPairing");
}

void ChainOptionsPage::addProfileRow(ChainType type) {
    ChoicePreferenceWidget<std::optional<QString>>::Options profile;
    profile.titleKey = QStringLiteral("pages.settings.chain.profile.selectProfile");
    profile.icon = QStringLiteral("list");
    // A copy of the list as it is now; later changes arrive through a refill, not through this
    // row.
    profile.choices = _profileIds;
    // Each stored profile by its name; the row names the layer's current profile (none: empty).
    profile.presenter = [names = _profileNames](const std::optional<QString>& id, const Translations&) {
        return id ? names->value(*id) : QString();
    };
    addLayerRow(type,
           new ChoicePreferenceWidget<std::optional<QString>>(_container, profileIdOf(type), std::move(profile),
                                                              _layers[at(type)]),
           "profile");
}

void ChainOptionsPage::showMainProfile() {
    // The active profile can be reported before the translations; the line is then left as it is,
    // and retranslate fills it in once the texts arrive.
    if (!_texts) return;
    const auto active = _container.read(activeProfileProvider);
    const std::optional<ProfileEntity>* profile = active.valueOrNull();
    // Two cases end in "common.notSet": a null pointer, when the provider has no value, and an
    // empty optional, when it has one but no profile is active.
    _mainProfile->setText(profile && *profile ? (*profile)->name() : ui::textAt(*_texts, u"common.notSet"));
}

// The main profile's line is the only text the page sets from _texts itself; the row presenters
// are handed their translations as an argument.
void ChainOptionsPage::retranslate() { showMainProfile(); }

}  // namespace zarvo
