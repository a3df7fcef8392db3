#pragma once

// The two chained layers of the option document, extra security and unblocker: each has a mode and
// the settings of its WARP, Psiphon and profile forms. The two layers share the shape of their
// Psiphon and profile settings; their WARP settings differ.

#include "core/model/optional_range.h"
#include "singbox/model/option_enums.h"
#include "singbox/model/strict_json_object.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

namespace zarvo {

struct ExtraSecurityLayer {
    static constexpr std::string_view recordPrefix = "SingboxExtraSecurity";
};
struct UnblockerLayer {
    static constexpr std::string_view recordPrefix = "SingboxUnblocker";
};

// WARP of the extra-security layer: key "license-key".
struct SingboxExtraSecurityWarpOption {
    QString licenseKey;

    bool operator==(const SingboxExtraSecurityWarpOption&) const = default;
    std::size_t hash() const;
    QString toString() const;
    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxExtraSecurityWarpOption, QString> fromJson(const nlohmann::ordered_json& json);
    static SingboxExtraSecurityWarpOption read(const StrictJsonObject& object);
};

// WARP of the unblocker layer: keys "license-key", "clean-ip", "clean-port", "noise", "noise-size",
// "noise-delay", "noise-mode".
struct SingboxUnblockerWarpOption {
    QString licenseKey;
    QString cleanIp;
    qint64 cleanPort = 0;
    OptionalRange noise;
    OptionalRange noiseSize;
    OptionalRange noiseDelay;
    QString noiseMode;

    bool operator==(const SingboxUnblockerWarpOption&) const = default;
    std::size_t hash() const;
    QString toString() const;
    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxUnblockerWarpOption, QString> fromJson(const nlohmann::ordered_json& json);
    static SingboxUnblockerWarpOption read(const StrictJsonObject& object);
};

// Psiphon of a layer: keys "region" (the region's code, "AUTO" for auto) and "conduit-pairing-id".
template <class Layer>
struct SingboxChainPsiphonOption {
    PsiphonRegion region = PsiphonRegion::auto_;
    QString conduitPairingId;

    bool operator==(const SingboxChainPsiphonOption&) const = default;
    std::size_t hash() const;
    QString toString() const;
    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxChainPsiphonOption, QString> fromJson(const nlohmann::ordered_json& json);
    static SingboxChainPsiphonOption read(const StrictJsonObject& object);
};

// The profile a layer uses: key "id", null when none is chosen.
template <class Layer>
struct SingboxChainProfileOption {
    std::optional<QString> id;

    bool operator==(const SingboxChainProfileOption&) const = default;
    std::size_t hash() const;
    QString toString() const;
    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxChainProfileOption, QString> fromJson(const nlohmann::ordered_json& json);
    static SingboxChainProfileOption read(const StrictJsonObject& object);
};

// One layer: keys "mode", "warp", "psiphon", "profile".
template <class Layer, class Warp>
struct SingboxChainOption {
    ChainMode mode = ChainMode::warp;
    Warp warp;
    SingboxChainPsiphonOption<Layer> psiphon;
    SingboxChainProfileOption<Layer> profile;

    bool operator==(const SingboxChainOption&) const = default;
    std::size_t hash() const;
    QString toString() const;
    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxChainOption, QString> fromJson(const nlohmann::ordered_json& json);
    static SingboxChainOption read(const StrictJsonObject& object);
};

using SingboxExtraSecurityPsiphonOption = SingboxChainPsiphonOption<ExtraSecurityLayer>;
using SingboxUnblockerPsiphonOption = SingboxChainPsiphonOption<UnblockerLayer>;
using SingboxExtraSecurityProfileOption = SingboxChainProfileOption<ExtraSecurityLayer>;
using SingboxUnblockerProfileOption = SingboxChainProfileOption<UnblockerLayer>;
using SingboxExtraSecurityOption = SingboxChainOption<ExtraSecurityLayer, SingboxExtraSecurityWarpOption>;
using SingboxUnblockerOption = SingboxChainOption<UnblockerLayer, SingboxUnblockerWarpOption>;

extern template struct SingboxChainPsiphonOption<ExtraSecurityLayer>;
extern template struct SingboxChainPsiphonOption<UnblockerLayer>;
extern template struct SingboxChainProfileOption<ExtraSecurityLayer>;
extern template struct SingboxChainProfileOption<UnblockerLayer>;
extern template struct SingboxChainOption<ExtraSecurityLayer, SingboxExtraSecurityWarpOption>;
extern template struct SingboxChainOption<UnblockerLayer, SingboxUnblockerWarpOption>;

}  // namespace zarvo
