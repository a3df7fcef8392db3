/*
 * Holds the state of the proxy core behind one mutex: its status, the loaded outbounds, the
 * options and the registered stream writers. A start reads and checks a configuration file, loads
 * its outbounds and moves the status on; status changes are pushed to the status writers as they
 * happen, group lists after the change that calls for them. Functions whose names end in "Locked"
 * expect the caller to hold `_mutex`, and code that holds it logs through `logLocked`, as `log`
 * takes the lock itself. Slow work, such as parsing content and measuring delays, runs outside the
 * lock and goes back under it to read options or store results.
 */
#include "core_model.h"

#include "config_content.h"
#include "text_codec.h"

#include <google/protobuf/arena.h>
#include <google/protobuf/util/json_util.h>

#include <chrono>
#include <expected>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik_core {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Makes the file, when missing, readable and writable by its owner only, and takes the group's and
// others' access away from an existing one: the core's files carry the user's profiles and log.
void makeOwnerOnly(const fs::path& path) {
    // The mode passed to open counts only when the file is created, which is why fchmod sets it
    // again for one that already exists. There is no O_TRUNC, so existing content stays.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // A failure is not reported here; the caller's own opening of the file decides what happens
    // next.
    if (fd < 0) return;
    (void)::fchmod(fd, 0600);
    ::close(fd);
}

constexpr const char* kSelectorTag = OutboundModel::kSelectorTag;
constexpr const char* kAutoTag = OutboundModel::kAutoTag;

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string timestampText() {
    const auto now = std::chrono::system_clock::now();
    const auto time = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below a second: 1700000000007 ms leaves 7, which "%03d"
    // below prints as "007".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buffer, static_cast<int>(millis));
    return out;
}

// Returns the whole file as bytes, or nothing with the reason in `error`; `error` is left alone on
// success.
std::optional<std::string> readFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read \"" + path + "\"";
        return std::nullopt;
    }
    // Read in one piece into a string of the file's size: a subscription can be tens of megabytes.
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the seek failed, as it does on a pipe, and the branch below handles
    // that. The failed state has to be cleared there first, or the stream would refuse to deliver
    // anything.
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        // Not a file that can be measured: read as a stream.
        in.clear();
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    std::string content(static_cast<size_t>(size), '\0');
    // A read that ends short of the measured size sets the fail state, so a file that shrank in
    // between is an error and not a text padded with zero bytes. An empty file asks for zero bytes
    // and succeeds.
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size()))) {
        error = "cannot read \"" + path + "\"";
        return std::nullopt;
    }
    return content;
}

// A file written through a temporary one in the same folder, so a reader never sees half a file:
// what is written goes to "<path>.part", which replaces the file on commit.
class AtomicFile final : public ConfigSink {
public:
    // `_path` is declared before `_temporary` and so is initialised first; `_temporary` is built
    // from the member because the parameter has been moved from by then. Swapping the declarations
    // would break this.
    explicit AtomicFile(std::string path) : _path(std::move(path)), _temporary(_path + ".part") { open(); }
    // Without a commit the temporary file is removed and the file at `_path` stays as it was,
    // which lets callers simply return on an error. The error code overload keeps the removal from
    // throwing out of a destructor.
    ~AtomicFile() override {
        if (_committed) return;
        _out.close();
        std::error_code ignored;
        fs::remove(_temporary, ignored);
    }

    // A failed write is not reported at once: the stream keeps its failed state and `commit` finds
    // it.
    void write(std::string_view text) override { _out.write(text.data(), static_cast<std::streamsize>(text.size())); }
    // Opening again truncates the temporary file, and a successful open also clears the stream's
    // error state, so the second text starts from nothing.
    void restart() override {
        _out.close();
        open();
    }

    bool commit(std::string& error) {
        // The flush pushes out what is still buffered, so that a full disk shows up here, before
        // the target is replaced.
        if (!_out || !_out.flush()) {
            error = "cannot write \"" + _path + "\"";
            return false;
        }
        _out.close();
        std::error_code ec;
        // The rename replaces an existing target in one step. The new file brings its own
        // owner-only mode with it, whatever the mode of the old one was.
        fs::rename(_temporary, _path, ec);
        if (ec) {
            error = "cannot write \"" + _path + "\": " + ec.message();
            return false;
        }
        // Set only after the rename succeeded; until then the destructor still removes the
        // temporary file.
        _committed = true;
        return true;
    }

private:
    void open() {
        // The restricted file must exist before the stream opens it: ofstream would create a
        // missing file with the default mode, while truncating an existing one leaves its mode
        // alone.
        makeOwnerOnly(_temporary);
        _out.open(_temporary, std::ios::binary | std::ios::trunc);
    }

    std::string _path;
    std::string _temporary;
    std::ofstream _out;
    bool _committed = false;
};

tcore::CoreInfoResponse reply(tcore::CoreStates state, tcore::MessageType type, const std::string& message = {}) {
    tcore::CoreInfoResponse response;
    response.set_corestate(state);
    response.set_messagetype(type);
    response.set_message(message);
    return response;
}

tcommon::Response answer(tcommon::ResponseCode code, const std::string& message = {}) {
    tcommon::Response response;
    response.set_code(code);
    response.set_message(message);
    return response;
}

const char* levelName(tcore::LogLevel level) {
    switch (level) {
    case tcore::TRACE: return "TRACE";
    case tcore::DEBUG: return "DEBUG";
    case tcore::INFO: return "INFO";
    case tcore::WARNING: return "WARN";
    case tcore::ERROR: return "ERROR";
    case tcore::FATAL: return "FATAL";
    // Enum values from a message can lie outside the named ones, so the switch needs an answer for
    // them too.
    default: return "INFO";
    }
}

// Reads a configuration from outside: nothing when it is no JSON or nests too deeply.
std::expected<Json, std::string> readJson(const std::string& text, const char* what) {
    // The depth is checked on the raw text, before any document is built from it.
    if (nestsDeeperThan(text, kMaxJsonDepth))
        return std::unexpected(std::string(what) + " nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    // With exceptions switched off, the parser reports bad input as a discarded value, which the
    // next line turns into a message.
    auto json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::unexpected(std::string(what) + " is not valid JSON");
    return json;
}

}  // namespace

CoreModel::CoreModel(CoreSettings settings) : _settings(std::move(settings)) {
    _status = reply(tcore::STOPPED, tcore::EMPTY);
    // A new core starts a new log file, for its user only.
    makeOwnerOnly(fs::path(_settings.workingDir) / "box.log");
    // The temporary stream empties the log and closes it at once; later lines open the file again
    // in append mode.
    std::ofstream(fs::path(_settings.workingDir) / "box.log", std::ios::trunc);
    log(tcore::INFO, "core is set up");
}

// The log path is put together from the settings for each opening, so a changed working directory
// applies from the next log line.
void CoreModel::updateSettings(CoreSettings settings) {
    std::lock_guard lock(_mutex);
    _settings = std::move(settings);
}

// ---- status ---------------------------------------------------------------------------------

void CoreModel::setStatusLocked(tcore::CoreStates state, tcore::MessageType type, const std::string& message) {
    // The status is stored before it is pushed, and both happen under the lock, so a writer that
    // registers later starts from the same status the others have just received.
    _status = reply(state, type, message);
    for (auto* writer : _statusWriters) writer->push(_status);
}

tcore::CoreInfoResponse CoreModel::start(const tcore::StartRequest& request) {
    std::lock_guard lock(_mutex);
    return startLocked(request);
}

tcore::CoreInfoResponse CoreModel::startLocked(const tcore::StartRequest& request) {
    // STOPPING is let through on purpose: `restart` sets it before calling here. Up to the
    // STARTING step below, a refusal returns without touching the status or the outbounds, and the
    // caller decides what it means.
    if (_status.corestate() == tcore::STARTED || _status.corestate() == tcore::STARTING)
        return reply(_status.corestate(), tcore::ALREADY_STARTED, "the core is already started");
    std::string error;
    const auto content = readFile(request.configpath(), error);
    if (!content) {
        logLocked(tcore::ERROR, "start failed: " + error);
        return reply(tcore::STOPPED, tcore::ERROR_READING_CONFIG, error);
    }
    auto config = readJson(*content, "the configuration");
    if (!config) {
        logLocked(tcore::ERROR, "start failed: " + config.error());
        return reply(tcore::STOPPED, tcore::ERROR_PARSING_CONFIG, config.error());
    }
    auto normalised = normaliseConfig(std::move(*config));
    if (!normalised) {
        logLocked(tcore::ERROR, "start failed: " + normalised.error());
        return reply(tcore::STOPPED, tcore::ERROR_PARSING_CONFIG, normalised.error());
    }

    // The configuration has passed its checks, and from here on there is no early return.
    setStatusLocked(tcore::STARTING);
    _outbounds.load(*normalised);
    const std::string name = request.configname().empty() ? request.configpath() : request.configname();
    logLocked(tcore::INFO, "core started with \"" + name + "\" (" + std::to_string(_outbounds.size()) + " outbounds)");
    setStatusLocked(tcore::STARTED);
    // This has to follow STARTED, because the group lists are filled only in that state; published
    // earlier, they would reach the readers empty.
    publishGroupsLocked();
    return reply(tcore::STARTED, tcore::EMPTY);
}

// The groups are published last, when the status is no longer STARTED, so their readers receive an
// empty list and drop the old groups.
void CoreModel::stopLocked() {
    setStatusLocked(tcore::STOPPING);
    _outbounds.clear();
    logLocked(tcore::INFO, "core stopped");
    setStatusLocked(tcore::STOPPED);
    publishGroupsLocked();
}

// A running core goes down and straight back up (stopping, starting, started) without passing
// through stopped; a start that fails on the way leaves it stopped.
tcore::CoreInfoResponse CoreModel::restart(const tcore::StartRequest& request) {
    std::lock_guard lock(_mutex);
    if (_status.corestate() == tcore::STARTED) {
        setStatusLocked(tcore::STOPPING);
        logLocked(tcore::INFO, "core restarting");
    }
    auto answer = startLocked(request);
    // Still STOPPING means that `startLocked` refused, since a successful start ends in STARTED.
    // The outbounds of the previous run are dropped, and the reason goes to the status readers
    // too. A core that was stopped beforehand never shows STOPPING here, so its failed start
    // reaches only the caller.
    if (_status.corestate() == tcore::STOPPING) {
        _outbounds.clear();
        setStatusLocked(tcore::STOPPED, answer.messagetype(), answer.message());
        publishGroupsLocked();
    }
    return answer;
}

tcore::CoreInfoResponse CoreModel::stop() {
    std::lock_guard lock(_mutex);
    if (_status.corestate() != tcore::STARTED) return reply(_status.corestate(), tcore::ALREADY_STOPPED, "the core is not running");
    stopLocked();
    return reply(tcore::STOPPED, tcore::EMPTY);
}

// ---- options and content --------------------------------------------------------------------

tcore::CoreInfoResponse CoreModel::changeSettings(const std::string& json) {
    // Parsed before the lock is taken, so large settings do not hold up the streams.
    auto options = readJson(json, "the settings");
    std::lock_guard lock(_mutex);
    // Valid JSON that is not an object, such as a list, is refused as well. A refusal keeps the
    // previous options and does not count as received.
    if (!options || !options->is_object()) {
        const std::string message = !options ? options.error() : "the settings are not a JSON object";
        logLocked(tcore::ERROR, "settings refused: " + message);
        return reply(_status.corestate(), tcore::ERROR_PARSING_CONFIG, message);
    }
    _options = std::move(*options);
    ++_optionsReceived;
    logLocked(tcore::DEBUG, "settings changed");
    return reply(_status.corestate(), tcore::EMPTY);
}

CoreModel::OptionsRecord CoreModel::options() {
    std::lock_guard lock(_mutex);
    return {_options, _optionsReceived};
}

void CoreModel::setLanIp(std::optional<std::string> ip) {
    std::lock_guard lock(_mutex);
    _lanIp = std::move(ip);
}

std::optional<std::string> CoreModel::lanIp() {
    std::lock_guard lock(_mutex);
    return _lanIp;
}

// The lock is taken only to log and to read the options: reading, checking and writing a large
// configuration never stalls the status streams.
tcore::ParseResponse CoreModel::parse(const tcore::ParseRequest& request) {
    tcore::ParseResponse response;
    // Logs through `log`, which takes the lock, so this must not be called while the lock is held.
    auto fail = [&](const std::string& message) {
        log(tcore::ERROR, "parse failed: " + message);
        response.set_responsecode(tcommon::FAILED);
        response.set_message(message);
        return response;
    };
    if (request.configpath().empty()) return fail("no configuration path given");
    std::string error;
    // The temporary path selects the mode. When given, its content is normalised and written to
    // the configuration path, and the answer carries no content. Without it, the file at the
    // configuration path is read and the full configuration comes back as text, with nothing
    // written.
    if (!request.temppath().empty()) {
        size_t outbounds = 0;
        {
            const auto content = readFile(request.temppath(), error);
            if (!content) return fail(error);
            AtomicFile out(request.configpath());
            // Returning before the commit destroys `out`, which removes the partial file, so
            // refused content leaves the existing configuration in place.
            auto written = writeNormalisedContent(*content, out);
            if (!written) return fail(written.error());
            if (!out.commit(error)) return fail(error);
            outbounds = *written;
        }
        log(tcore::INFO, "configuration parsed: " + std::to_string(outbounds) + " outbounds");
        response.set_responsecode(tcommon::OK);
        return response;
    }
    const auto content = readFile(request.configpath(), error);
    if (!content) return fail(error);
    auto config = readJson(*content, "the configuration");
    if (!config) return fail(config.error());
    auto normalised = normaliseConfig(std::move(*config));
    if (!normalised) return fail(normalised.error());
    Json full;
    {
        std::lock_guard lock(_mutex);
        full = fullConfigLocked(std::move(*normalised));
    }
    response.set_responsecode(tcommon::OK);
    response.set_content(full.dump(2));
    return response;
}

// The configuration as the core would run it: the profile's outbounds behind a selector and an
// automatic group, with the inbound and log level from the options.
Json CoreModel::fullConfigLocked(Json config) const {
    // The tags are collected before the outbounds are moved out further down. For a profile with
    // "a" of type "vless" and "d" of type "direct", `proxies` is ["a"]: the selector offers the
    // automatic group and "a", the automatic group tests "a" alone, and "d" stays in the list
    // outside both groups.
    Json proxies = Json::array();
    for (const auto& outbound : config["outbounds"]) {
        if (isProxyType(outbound["type"].get<std::string>())) proxies.push_back(outbound["tag"]);
    }
    Json outbounds = Json::array();
    Json selectorItems = Json::array({kAutoTag});
    for (const auto& tag : proxies) selectorItems.push_back(tag);
    outbounds.push_back(Json{{"type", "selector"}, {"tag", kSelectorTag}, {"outbounds", selectorItems}, {"default", kAutoTag}});
    Json automatic{{"type", "urltest"}, {"tag", kAutoTag}, {"outbounds", proxies}};
    // `_options` is const here, and reading a missing key of a const JSON object is undefined
    // behaviour, hence the `contains` check before each lookup.
    if (_options.is_object() && _options.contains("connection-test-url")) automatic["url"] = _options["connection-test-url"];
    outbounds.push_back(std::move(automatic));
    // The profile's own outbounds keep their order between the two groups in front and the direct
    // and block entries behind.
    for (auto& outbound : config["outbounds"]) outbounds.push_back(std::move(outbound));
    outbounds.push_back(Json{{"type", "direct"}, {"tag", "direct"}});
    outbounds.push_back(Json{{"type", "block"}, {"tag", "block"}});
    config["outbounds"] = std::move(outbounds);

    // Replaces any log section of the profile; the level is "warn" unless the options name one as
    // a string.
    Json log{{"level", "warn"}};
    if (_options.is_object() && _options.contains("log-level") && _options["log-level"].is_string())
        log["level"] = _options["log-level"];
    config["log"] = std::move(log);
    // With a port in the options, the single mixed inbound replaces all inbounds of the profile;
    // without one, the profile's own stay.
    if (_options.is_object() && _options.contains("mixed-port") && _options["mixed-port"].is_number_integer()) {
        // Listening on all interfaces has to be asked for; when the option is absent, only this
        // machine can connect.
        const bool lan = _options.value("allow-connection-from-lan", false);
        config["inbounds"] = Json::array({Json{{"type", "mixed"},
                                               {"tag", "mixed-in"},
                                               {"listen", lan ? "0.0.0.0" : "127.0.0.1"},
                                               {"listen_port", _options["mixed-port"]}}});
    }
    // VPN mode: the TUN inbound, its device named as the options say.
    if (_options.is_object() && _options.contains("enable-tun") && _options["enable-tun"].is_boolean() &&
        _options["enable-tun"].get<bool>()) {
        Json tun{{"type", "tun"}, {"tag", "tun-in"}};
        if (_options.contains("tun-interface-name") && _options["tun-interface-name"].is_string())
            tun["interface_name"] = _options["tun-interface-name"];
        // The TUN inbound is added to what is there by now: the mixed inbound if a port was set,
        // otherwise the profile's own. A missing or malformed list is replaced by an empty one
        // first.
        if (!config.contains("inbounds") || !config["inbounds"].is_array()) config["inbounds"] = Json::array();
        config["inbounds"].push_back(std::move(tun));
    }
    // Replaces the whole route section, so routing rules of the profile do not survive, and
    // traffic goes to the selector by default.
    config["route"] = Json{{"final", kSelectorTag}};
    return config;
}

// ---- outbound groups ------------------------------------------------------------------------

std::shared_ptr<const tcore::OutboundGroupList> CoreModel::groupsLocked() const {
    // The list and its nested messages live in one arena and are freed together with it, not one
    // by one. Larger blocks mean fewer allocations for a long list.
    google::protobuf::ArenaOptions options;
    options.max_block_size = 1 << 20;
    auto arena = std::make_shared<google::protobuf::Arena>(options);
    auto* list = google::protobuf::Arena::CreateMessage<tcore::OutboundGroupList>(arena.get());
    // In any other state the list stays empty, which tells readers that there are no groups.
    if (_status.corestate() == tcore::STARTED) _outbounds.groups(*list);
    // The returned pointer points at the list but shares ownership of the arena, so the arena
    // lives until the last reader lets go. The list must not be deleted on its own.
    return std::shared_ptr<const tcore::OutboundGroupList>(arena, list);
}

tcore::OutboundGroupList CoreModel::mainGroupsLocked() const {
    if (_status.corestate() != tcore::STARTED) return {};
    return _outbounds.mainGroups();
}

void CoreModel::publishGroupsLocked() {
    // One list shared by every reader.
    if (!_groupsWriters.empty()) {
        // Built only when somebody listens, and then once for all of them.
        const auto groups = groupsLocked();
        for (auto* writer : _groupsWriters) writer->push(groups);
    }
    if (!_mainGroupsWriters.empty()) {
        const auto main = std::make_shared<const tcore::OutboundGroupList>(mainGroupsLocked());
        for (auto* writer : _mainGroupsWriters) writer->push(main);
    }
}

tcommon::Response CoreModel::selectOutbound(const tcore::SelectOutboundRequest& request) {
    std::lock_guard lock(_mutex);
    if (_status.corestate() != tcore::STARTED) return answer(tcommon::FAILED, "the core is not running");
    // `select` answers with the reason of a refusal, or with nothing when the selection was made.
    if (auto refused = _outbounds.select(request.grouptag(), request.outboundtag())) return answer(tcommon::FAILED, *refused);
    logLocked(tcore::INFO, "outbound \"" + request.outboundtag() + "\" selected");
    publishGroupsLocked();
    return answer(tcommon::OK);
}

// The measurements run without the lock: connects to slow servers never stall the streams. A
// test that a restart or stop overtook changes nothing.
tcommon::Response CoreModel::urlTest(const tcore::UrlTestRequest& request) {
    const auto& tag = request.tag();
    std::vector<OutboundModel::Target> targets;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(_mutex);
        if (_status.corestate() != tcore::STARTED) return answer(tcommon::FAILED, "the core is not running");
        auto found = _outbounds.testTargets(tag);
        if (!found) return answer(tcommon::FAILED, found.error());
        targets = std::move(*found);
        // Read under the same lock as the targets, so the number belongs to the configuration they
        // came from.
        generation = _outbounds.generation();
    }
    std::vector<std::int32_t> delays;
    delays.reserve(targets.size());
    // Measured one after another, so the waiting times add up; `delays[i]` belongs to
    // `targets[i]`.
    for (const auto& target : targets) delays.push_back(measureDelay(target));
    std::lock_guard lock(_mutex);
    // If the outbounds were replaced meanwhile, the tags may now name other servers, so the whole
    // result is dropped.
    if (generation != _outbounds.generation()) return answer(tcommon::FAILED, "the configuration changed during the test");
    // One time for the whole batch, so all delays of a test carry the same stamp.
    const auto testedAt = nowSeconds();
    for (size_t i = 0; i < targets.size(); ++i) _outbounds.setDelay(targets[i].tag, delays[i], testedAt);
    logLocked(tcore::INFO, "url test of \"" + tag + "\" done");
    publishGroupsLocked();
    return answer(tcommon::OK);
}

// Unlike the setters below, this publishes nothing to the group readers.
void CoreModel::scriptDelays(const std::map<std::string, std::int32_t>& delays) {
    std::lock_guard lock(_mutex);
    for (const auto& [tag, milliseconds] : delays) _outbounds.scriptDelay(tag, milliseconds);
}

void CoreModel::setIpInfo(const std::string& tag, tcore::IpInfo info) {
    std::lock_guard lock(_mutex);
    _outbounds.setIpInfo(tag, std::move(info));
    publishGroupsLocked();
}

bool CoreModel::setCounters(const std::string& tag, std::int64_t upload, std::int64_t download) {
    std::lock_guard lock(_mutex);
    // When the model turns the counters down, the readers are not bothered and the caller gets
    // false.
    if (!_outbounds.setCounters(tag, upload, download)) return false;
    publishGroupsLocked();
    return true;
}

// ---- streams and log ------------------------------------------------------------------------

void CoreModel::addStatusWriter(StatusWriter* writer) {
    std::lock_guard lock(_mutex);
    // Registering and sending the current status share one lock, so the new reader can neither
    // miss a change in between nor receive the two out of order.
    _statusWriters.insert(writer);
    writer->push(_status);
}

void CoreModel::addLogWriter(LogWriter* writer, tcore::LogLevel level) {
    // The limit is set before the writer is registered, so no line can be pushed to it without
    // one. A new log reader gets only lines logged from now on.
    writer->setLimit(kLogWriterLimit);
    std::lock_guard lock(_mutex);
    // Adding the same writer again replaces its level and does not register it twice.
    _logWriters[writer] = level;
}

void CoreModel::addGroupsWriter(GroupsWriter* writer) {
    writer->setLimit(kGroupsWriterLimit);
    std::lock_guard lock(_mutex);
    _groupsWriters.insert(writer);
    // Only the new reader gets this list; the others already have theirs.
    writer->push(groupsLocked());
}

void CoreModel::addMainGroupsWriter(GroupsWriter* writer) {
    writer->setLimit(kGroupsWriterLimit);
    std::lock_guard lock(_mutex);
    _mainGroupsWriters.insert(writer);
    writer->push(mainGroupsLocked());
}

void CoreModel::removeWriter(StatusWriter* writer) {
    std::lock_guard lock(_mutex);
    _statusWriters.erase(writer);
}

void CoreModel::removeWriter(LogWriter* writer) {
    std::lock_guard lock(_mutex);
    _logWriters.erase(writer);
}

void CoreModel::removeWriter(GroupsWriter* writer) {
    std::lock_guard lock(_mutex);
    // Both kinds of group reader share one writer type, so the set it is in is not known here;
    // erasing from the other does nothing.
    _groupsWriters.erase(writer);
    _mainGroupsWriters.erase(writer);
}

void CoreModel::finishStatusStreams(const grpc::Status& status) {
    std::lock_guard lock(_mutex);
    for (auto* writer : _statusWriters) writer->finish(status);
    _statusWriters.clear();  // ended streams take no more updates
}

void CoreModel::log(tcore::LogLevel level, const std::string& message) {
    std::lock_guard lock(_mutex);
    logLocked(level, message);
}

// The numbers run from `first` upwards: with `first` 5 and `count` 3 the messages end in 5, 6 and
// 7. The file is opened once for the whole burst, and the lock is held throughout, so no other
// line comes between them.
void CoreModel::logBurst(tcore::LogLevel level, const std::string& message, long long count, long long first) {
    std::lock_guard lock(_mutex);
    std::ofstream out(fs::path(_settings.workingDir) / "box.log", std::ios::app);
    for (long long n = first; n < first + count; ++n) logLocked(level, message + ' ' + std::to_string(n), out);
}

// Opens and closes the file for a single line, so the line has left the stream's buffer when this
// returns.
void CoreModel::logLocked(tcore::LogLevel level, const std::string& message) {
    std::ofstream out(fs::path(_settings.workingDir) / "box.log", std::ios::app);
    logLocked(level, message, out);
}

void CoreModel::logLocked(tcore::LogLevel level, const std::string& message, std::ostream& file) {
    tcore::LogMessage line;
    line.set_level(level);
    line.set_type(tcore::CORE);
    line.set_message(message);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    line.mutable_time()->set_seconds(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    // The protobuf timestamp keeps whole seconds and the rest apart: 12.5 s since the epoch
    // becomes 12 seconds and 500000000 nanoseconds.
    line.mutable_time()->set_nanos(static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() % 1000000000));
    for (const auto& [writer, minimum] : _logWriters) {
        // Levels are compared by their enum numbers. The minimum filters only the streams; the
        // file below receives lines of every level.
        if (level >= minimum) writer->push(line);
    }
    file << timestampText() << ' ' << levelName(level) << ' ' << message << '\n';
}

// ---- scripted answers -----------------------------------------------------------------------

void CoreModel::forceNext(const std::string& method, ForcedAnswer answer) {
    // Answers queue up per method and are handed out by `takeForced` in the order they were added,
    // each of them once.
    std::lock_guard lock(_mutex);
    _forced[method].push_back(std::move(answer));
}

std::optional<ForcedAnswer> CoreModel::takeForced(const std::string& method) {
    std::lock_guard lock(_mutex);
    auto found = _forced.find(method);
    // A used-up queue stays in the map, so a found entry can still be empty. Looking up with
    // `find` also avoids adding an entry for each method asked about.
    if (found == _forced.end() || found->second.empty()) return std::nullopt;
    auto answer = std::move(found->second.front());
    found->second.pop_front();
    return answer;
}

CoreModel::ListenerCounts CoreModel::listenerCounts() {
    std::lock_guard lock(_mutex);
    return {_statusWriters.size(), _logWriters.size(), _groupsWriters.size(), _mainGroupsWriters.size()};
}

}  // namespace tavrik_core
