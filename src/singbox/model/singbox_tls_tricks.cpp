/*
 * Converts the TLS tricks record to and from its JSON object, and hashes and prints it. When the
 * record is part of the whole option document, the parent calls read with an already wrapped
 * object; fromJson wraps a standalone object itself and turns the exception into a failure value.
 */
#include "singbox/model/singbox_tls_tricks.h"

#include "singbox/model/option_record_support.h"

namespace zarvo {

std::size_t SingboxTlsTricks::hash() const {
    return hashFields(enableFragment, fragmentSize, fragmentSleep, mixedSniCase, enablePadding, paddingSize);
}

QString SingboxTlsTricks::toString() const { return diagnosticText("SingboxTlsTricks", toJson()); }

nlohmann::ordered_json SingboxTlsTricks::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["enable-fragment"] = enableFragment;
    // Ranges travel as strings, not as number pairs; o.range in read parses the same text form.
    json["fragment-size"] = utf8(OptionalRangeJsonConverter::toJson(fragmentSize));
    json["fragment-sleep"] = utf8(OptionalRangeJsonConverter::toJson(fragmentSleep));
    json["mixed-sni-case"] = mixedSniCase;
    json["enable-padding"] = enablePadding;
    json["padding-size"] = utf8(OptionalRangeJsonConverter::toJson(paddingSize));
    return json;
}

// Takes the wrapped object rather than raw JSON so that errors keep the parent's dotted path.
SingboxTlsTricks SingboxTlsTricks::read(const StrictJsonObject& o) {
    return SingboxTlsTricks{
        .enableFragment = o.boolean("enable-fragment"),
        .fragmentSize = o.range("fragment-size"),
        .fragmentSleep = o.range("fragment-sleep"),
        .mixedSniCase = o.boolean("mixed-sni-case"),
        .enablePadding = o.boolean("enable-padding"),
        .paddingSize = o.range("padding-size"),
    };
}

std::expected<SingboxTlsTricks, QString> SingboxTlsTricks::fromJson(const nlohmann::ordered_json& json) {
    return readStrictly([&] { return read(StrictJsonObject(json, {})); });
}

}  // namespace zarvo
