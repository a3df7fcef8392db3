/*
 * Converts the settings of the two chained layers to and from the option document's JSON, and
 * gives each record a hash and a text form. In each record toJson and read use the same keys, so a
 * key renamed in one must be renamed in the other. A layer's read calls the read of its parts on
 * nested objects, while fromJson wraps the outermost read in readStrictly, which supplies the
 * error text for the whole tree. The text forms are built from toJson, so their secrets pass
 * through the masking in diagnosticText.
 */
#include "singbox/model/singbox_chain_options.h"

#include "singbox/model/option_record_support.h"

#include <string>

namespace zarvo {

namespace {

// Joins a layer's prefix to the form's suffix: "SingboxExtraSecurity" and "PsiphonOption" give
// "SingboxExtraSecurityPsiphonOption", the name of the header's alias. The temporary string lives
// until the diagnosticText call that views it has returned.
std::string recordName(std::string_view prefix, std::string_view suffix) {
    return std::string(prefix) + std::string(suffix);
}

// A range is stored in the document as one JSON string, not as an array or a pair of numbers.
std::string rangeText(const OptionalRange& range) { return utf8(OptionalRangeJsonConverter::toJson(range)); }

}  // namespace

// ---- WARP of the extra-security layer -----------------------------------------------------------

std::size_t SingboxExtraSecurityWarpOption::hash() const { return hashFields(licenseKey); }

QString SingboxExtraSecurityWarpOption::toString() const {
    return diagnosticText("SingboxExtraSecurityWarpOption", toJson());
}

nlohmann::ordered_json SingboxExtraSecurityWarpOption::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["license-key"] = utf8(licenseKey);
    return json;
}

SingboxExtraSecurityWarpOption SingboxExtraSecurityWarpOption::read(const StrictJsonObject& o) {
    return {.licenseKey = o.text("license-key")};
}

std::expected<SingboxExtraSecurityWarpOption, QString> SingboxExtraSecurityWarpOption::fromJson(
    const nlohmann::ordered_json& json) {
    // The StrictJsonObject is built inside the lambda, so its construction runs under readStrictly
    // as well as the reading of the keys.
    return readStrictly([&] { return read(StrictJsonObject(json, {})); });
}

// ---- WARP of the unblocker layer ----------------------------------------------------------------

std::size_t SingboxUnblockerWarpOption::hash() const {
    // The defaulted == picks up a new field by itself, but this list does not. A field left out
    // here still lets equal records hash alike, at the cost of more collisions.
    return hashFields(licenseKey, cleanIp, cleanPort, noise, noiseSize, noiseDelay, noiseMode);
}

QString SingboxUnblockerWarpOption::toString() const { return diagnosticText("SingboxUnblockerWarpOption", toJson()); }

nlohmann::ordered_json SingboxUnblockerWarpOption::toJson() const {
    // An ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the document and in the text form.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["license-key"] = utf8(licenseKey);
    json["clean-ip"] = utf8(cleanIp);
    json["clean-port"] = cleanPort;
    json["noise"] = rangeText(noise);
    json["noise-size"] = rangeText(noiseSize);
    json["noise-delay"] = rangeText(noiseDelay);
    json["noise-mode"] = utf8(noiseMode);
    return json;
}

SingboxUnblockerWarpOption SingboxUnblockerWarpOption::read(const StrictJsonObject& o) {
    // Designated initialisers must follow the order in which the header declares the fields, and
    // the keys are read in that same order.
    return {
        .licenseKey = o.text("license-key"),
        .cleanIp = o.text("clean-ip"),
        .cleanPort = o.integer("clean-port"),
        .noise = o.range("noise"),
        .noiseSize = o.range("noise-size"),
        .noiseDelay = o.range("noise-delay"),
        .noiseMode = o.text("noise-mode"),
    };
}

std::expected<SingboxUnblockerWarpOption, QString> SingboxUnblockerWarpOption::fromJson(
    const nlohmann::ordered_json& json) {
    return readStrictly([&] { return read(StrictJsonObject(json, {})); });
}

// ---- Psiphon of a layer -------------------------------------------------------------------------

template <class Layer>
std::size_t SingboxChainPsiphonOption<Layer>::hash() const {
    return hashFields(region, conduitPairingId);
}

template <class Layer>
QString SingboxChainPsiphonOption<Layer>::toString() const {
    return diagnosticText(recordName(Layer::recordPrefix, "PsiphonOption"), toJson());
}

template <class Layer>
nlohmann::ordered_json SingboxChainPsiphonOption<Layer>::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // The region has key texts, so documentText writes the code and not the name: germany becomes
    // "DE" and auto_ becomes "AUTO".
    json["region"] = documentText(region);
    json["conduit-pairing-id"] = utf8(conduitPairingId);
    return json;
}

template <class Layer>
SingboxChainPsiphonOption<Layer> SingboxChainPsiphonOption<Layer>::read(const StrictJsonObject& o) {
    return {.region = o.enumeration<PsiphonRegion>("region"), .conduitPairingId = o.text("conduit-pairing-id")};
}

template <class Layer>
std::expected<SingboxChainPsiphonOption<Layer>, QString> SingboxChainPsiphonOption<Layer>::fromJson(
    const nlohmann::ordered_json& json) {
    return readStrictly([&] { return read(StrictJsonObject(json, {})); });
}

// ---- Profile of a layer -------------------------------------------------------------------------

template <class Layer>
std::size_t SingboxChainProfileOption<Layer>::hash() const {
    return hashFields(id);
}

template <class Layer>
QString SingboxChainProfileOption<Layer>::toString() const {
    return diagnosticText(recordName(Layer::recordPrefix, "ProfileOption"), toJson());
}

template <class Layer>
nlohmann::ordered_json SingboxChainProfileOption<Layer>::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // The key is written even when no profile is chosen, as {"id":null}, which stays distinct from
    // an empty id, {"id":""}. Both arms are made JSON values because the conditional operator
    // needs a common type.
    json["id"] = id ? nlohmann::ordered_json(utf8(*id)) : nlohmann::ordered_json(nullptr);
    return json;
}

template <class Layer>
SingboxChainProfileOption<Layer> SingboxChainProfileOption<Layer>::read(const StrictJsonObject& o) {
    return {.id = o.optionalText("id")};
}

template <class Layer>
std::expected<SingboxChainProfileOption<Layer>, QString> SingboxChainProfileOption<Layer>::fromJson(
    const nlohmann::ordered_json& json) {
    return readStrictly([&] { return read(StrictJsonObject(json, {})); });
}

// ---- A layer ------------------------------------------------------------------------------------

template <class Layer, class Warp>
std::size_t SingboxChainOption<Layer, Warp>::hash() const {
    return hashFields(mode, warp, psiphon, profile);
}

template <class Layer, class Warp>
QString SingboxChainOption<Layer, Warp>::toString() const {
    // The nested objects are part of this JSON, so a license key inside "warp" is masked here too.
    return diagnosticText(recordName(Layer::recordPrefix, "Option"), toJson());
}

template <class Layer, class Warp>
nlohmann::ordered_json SingboxChainOption<Layer, Warp>::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // All three forms are written whatever the mode is, so the settings of the forms not in use
    // survive a round trip through the document.
    json["mode"] = documentText(mode);
    json["warp"] = warp.toJson();
    json["psiphon"] = psiphon.toJson();
    json["profile"] = profile.toJson();
    return json;
}

template <class Layer, class Warp>
SingboxChainOption<Layer, Warp> SingboxChainOption<Layer, Warp>::read(const StrictJsonObject& o) {
    // Warp is a template parameter, so a type used for it needs a static read and a toJson. The
    // parts are read with read and not fromJson, because fromJson would return an expected for
    // each part to unwrap.
    return {
        .mode = o.enumeration<ChainMode>("mode"),
        .warp = Warp::read(o.nested("warp")),
        .psiphon = SingboxChainPsiphonOption<Layer>::read(o.nested("psiphon")),
        .profile = SingboxChainProfileOption<Layer>::read(o.nested("profile")),
    };
}

template <class Layer, class Warp>
std::expected<SingboxChainOption<Layer, Warp>, QString> SingboxChainOption<Layer, Warp>::fromJson(
    const nlohmann::ordered_json& json) {
    return readStrictly([&] { return read(StrictJsonObject(json, {})); });
}

// The template bodies are in this source file and the header declares these instantiations extern,
// so they have to be defined here. A new layer type needs its own lines in both places, or code
// that uses its members will not link.
template struct SingboxChainPsiphonOption<ExtraSecurityLayer>;
template struct SingboxChainPsiphonOption<UnblockerLayer>;
template struct SingboxChainProfileOption<ExtraSecurityLayer>;
template struct SingboxChainProfileOption<UnblockerLayer>;
template struct SingboxChainOption<ExtraSecurityLayer, SingboxExtraSecurityWarpOption>;
template struct SingboxChainOption<UnblockerLayer, SingboxUnblockerWarpOption>;

}  // namespace zarvo
