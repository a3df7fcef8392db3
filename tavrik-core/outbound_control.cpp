/*
 * Turns JSON test commands into calls on the model. The command's name picks a handler, which
 * checks the fields, calls the model and replies with {"ok": true} or an "error" text.
 */
#include "outbound_control.h"

#include <google/protobuf/util/json_util.h>

namespace tavrik_core {

using Json = nlohmann::ordered_json;

namespace {

Json refused(const std::string& message) { return Json{{"error", message}}; }

Json scriptDelays(CoreModel& model, const Json& command) {
    if (!command.contains("delays") || !command["delays"].is_object()) return refused("\"delays\" must be an object");
    std::map<std::string, std::int32_t> delays;
    // Collected in full before the model is touched, so one bad entry leaves the earlier script in
    // place. 80 is accepted, but 80.5 and "80" are refused.
    for (const auto& [tag, value] : command["delays"].items()) {
        if (!value.is_number_integer()) return refused("the delay of \"" + tag + "\" is not a whole number");
        delays[tag] = value.get<std::int32_t>();
    }
    model.scriptDelays(delays);
    return Json{{"ok", true}};
}

Json setIpInfo(CoreModel& model, const Json& command) {
    tcore::IpInfo info;
    // Without "ipinfo" an empty message is set for the tag.
    const auto text = command.contains("ipinfo") ? command["ipinfo"].dump() : std::string("{}");
    if (!google::protobuf::util::JsonStringToMessage(text, &info).ok()) return refused("\"ipinfo\" is no IpInfo");
    model.setIpInfo(command.value("tag", std::string()), std::move(info));
    return Json{{"ok", true}};
}

Json setCounters(CoreModel& model, const Json& command) {
    // A missing field takes its default, but one of the wrong type makes `value` throw.
    const auto tag = command.value("tag", std::string());
    if (!model.setCounters(tag, command.value("upload", std::int64_t{0}), command.value("download", std::int64_t{0})))
        return refused("no running outbound \"" + tag + "\"");
    return Json{{"ok", true}};
}

}  // namespace

std::optional<Json> controlOutbounds(CoreModel& model, const std::string& cmd, const Json& command) {
    if (cmd == "scriptDelays") return scriptDelays(model, command);
    if (cmd == "setIpInfo") return setIpInfo(model, command);
    if (cmd == "setCounters") return setCounters(model, command);
    // No value means the name is unknown here, which differs from a refusal.
    return std::nullopt;
}

}  // namespace tavrik_core
