// Reading the edition's servers out of a profile's configuration (declared in
// zarvo_country_notifier.h). A configuration of 100,000 outbounds is tens of megabytes: the JSON
// form is read as a stream of parser events, keeping only the outbound at hand, so neither the
// text nor a tree of the document is ever held whole.

#include "features/tolvane/country/zarvo_country_notifier.h"

#include "utils/base64.h"
#include "utils/json_depth.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <atomic>
#include <istream>
#include <streambuf>
#include <type_traits>

namespace zarvo {

namespace {

bool configSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text form of a JSON value: a string as it is, nothing as the empty text, anything else as
// JSON.
QString jsonText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// The servers of a JSON configuration, from the parser's events. Only what is read is kept: the
// top level's "outbounds" (the last one, as a document's repeated key means), and of the outbound
// being read its "tag", "server" and "server_port"; each outbound becomes a server (or nothing)
// as soon as it ends.
class OutboundsReader {
public:
    using json = nlohmann::json;

    enum class Failure { none, tooDeep, notJson, cancelled };

    explicit OutboundsReader(const std::atomic<bool>* cancelled) : _cancelled(cancelled) {}

    bool null() { return scalar(json(nullptr)); }
    bool boolean(bool value) { return scalar(json(value)); }
    bool number_integer(json::number_integer_t value) { return scalar(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return scalar(json(value)); }
    bool string(json::string_t& value) { return scalar(json(std::move(value))); }
    bool binary(json::binary_t&) { return scalar(json()); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& key) {
        switch (_open.back()) {
        case Role::root: _kept = key == "outbounds"; break;
        case Role::element:
            _kept = key == "tag" || key == "server" || key == "server_port";
            if (_kept) _key = std::move(key);
            break;
        case Role::built: _builtKey = std::move(key); break;
        case Role::list:
        case Role::skipped: break;
        }
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        _failure = Failure::notJson;
        if constexpr (std::is_same_v<Exception, json::parse_error>) _errorByte = error.byte;
        return false;
    }

    Failure failure() const { return _failure; }

    // What a finished read gives: the servers, or why there are none.
    std::expected<std::vector<ZarvoServer>, QString> result() && {
        switch (_failure) {
        case Failure::none: break;
        case Failure::tooDeep: return std::unexpected(QString::fromStdString(jsonTooDeepText()));
        case Failure::cancelled: return std::unexpected(QStringLiteral("the read was given up"));
        case Failure::notJson:
            // The library's own text quotes the text it read last, which may hold a server's
            // password.
            if (_errorByte) return std::unexpected(QStringLiteral("the configuration is not valid JSON (at byte %1)").arg(*_errorByte));
            return std::unexpected(QStringLiteral("the configuration is not valid JSON"));
        }
        if (!_rootIsObject) return std::unexpected(QStringLiteral("the configuration is not a JSON object"));
        if (_outbounds == Outbounds::notAList) return std::unexpected(QStringLiteral("\"outbounds\" is not a list"));
        return std::move(_servers);
    }

    // A failure that the parser did not see (an exception of this reader's own).
    void failed() { _failure = Failure::notJson; }

private:
    // What an open array or object is to this reader.
    enum class Role : unsigned char { root, list, element, built, skipped };
    enum class Outbounds : unsigned char { missing, list, notAList };

    // A value at the top level's "outbounds": each one stands for all before it.
    void outboundsValue(Outbounds kind) {
        _outbounds = kind;
        _servers.clear();
    }

    bool scalar(json value) {
        if (_open.empty()) {
            _rootIsObject = false;  // told by `result`
            return true;
        }
        switch (_open.back()) {
        case Role::root:
            if (_kept) outboundsValue(value.is_null() ? Outbounds::missing : Outbounds::notAList);
            _kept = false;
            break;
        case Role::element:
            if (_kept) _element[_key] = std::move(value);
            _kept = false;
            break;
        case Role::built: place(std::move(value)); break;
        case Role::list:
        case Role::skipped: break;
        }
        return true;
    }

    // Puts `value` into the innermost container of the kept value being built; gives where it is.
    json* place(json value) {
        json& into = *_built.back();
        if (into.is_array()) {
            into.push_back(std::move(value));
            return &into.back();
        }
        json& slot = into[_builtKey];
        slot = std::move(value);
        return &slot;
    }

    bool open(bool object) {
        if (int(_open.size()) >= kMaxJsonDepth) {
            _failure = Failure::tooDeep;
            return false;
        }
        Role role = Role::skipped;
        if (_open.empty()) {
            _rootIsObject = object;
            role = object ? Role::root : Role::skipped;
        } else {
            switch (_open.back()) {
            case Role::root:
                if (_kept) {
                    outboundsValue(object ? Outbounds::notAList : Outbounds::list);
                    if (!object) role = Role::list;
                }
                _kept = false;
                break;
            case Role::list:
                if (object) {
                    _element = json::object();
                    role = Role::element;
                }
                break;
            case Role::element:
                if (_kept) {
                    json& slot = _element[_key];
                    slot = object ? json::object() : json::array();
                    _built = {&slot};
                    role = Role::built;
                }
                _kept = false;
                break;
            case Role::built:
                _built.push_back(place(object ? json::object() : json::array()));
                role = Role::built;
                break;
            case Role::skipped: break;
            }
        }
        _open.push_back(role);
        return true;
    }

    bool close() {
        const Role role = _open.back();
        _open.pop_back();
        if (role == Role::built) _built.pop_back();
        if (role != Role::element) return true;
        addServer();
        if (_cancelled && _cancelled->load(std::memory_order_relaxed)) {
            _failure = Failure::cancelled;
            return false;
        }
        return true;
    }

    void addServer() {
        const QString tag = jsonText(_element, "tag");
        const QString host = jsonText(_element, "server");
        bool numeric = false;
        const int port = jsonText(_element, "server_port").toInt(&numeric);
        if (host.isEmpty() || tag.isEmpty()) return;
        QString code = countryCodeOfTag(tag);
        if (code.isEmpty()) return;
        // One text per country, shared by its servers.
        const auto known = _codes.constFind(code);
        code = known != _codes.constEnd() ? *known : *_codes.insert(code, code);
        _servers.push_back(ZarvoServer{tag, std::move(code), 0, host, numeric ? port : 0, false, {}, isUdpProtocolTag(tag)});
    }

    const std::atomic<bool>* _cancelled;
    std::vector<Role> _open;
    bool _rootIsObject = true;
    bool _kept = false;  // the last key of the top level or of the outbound is one that is read
    std::string _key;
    std::string _builtKey;
    json _element;               // the outbound being read: its kept keys
    std::vector<json*> _built;   // the open arrays and objects of a kept value
    Outbounds _outbounds = Outbounds::missing;
    std::vector<ZarvoServer> _servers;
    QHash<QString, QString> _codes;
    Failure _failure = Failure::none;
    std::optional<std::size_t> _errorByte;
};

// Reads with `reader` from `input` (bytes, or a stream); false when the read failed or was given
// up.
template <class Input>
bool readOutbounds(Input&& input, OutboundsReader& reader) {
    try {
        return nlohmann::json::sax_parse(std::forward<Input>(input), &reader);
    } catch (const std::exception&) {
        reader.failed();
        return false;
    }
}

std::expected<std::vector<ZarvoServer>, QString> serversFromJson(QByteArrayView bytes) {
    if (jsonNestsDeeperThan(std::string_view(bytes.data(), std::size_t(bytes.size()))))
        return std::unexpected(QString::fromStdString(jsonTooDeepText()));
    OutboundsReader reader(nullptr);
    readOutbounds(std::string_view(bytes.data(), std::size_t(bytes.size())), reader);
    return std::move(reader).result();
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
        servers.push_back(ZarvoServer{tag, code, 0, url.host(), url.port(defaultPort), false, {}, isUdpProtocolTag(tag)});
    }
    return servers;
}

// A file read in pieces of 256 KiB.
class FilePieces final : public std::streambuf {
public:
    explicit FilePieces(QFile& file) : _file(file), _piece(std::size_t(1) << 18, '\0') {}

protected:
    int_type underflow() override {
        const qint64 got = _file.read(_piece.data(), qint64(_piece.size()));
        if (got <= 0) return traits_type::eof();
        setg(_piece.data(), _piece.data(), _piece.data() + got);
        return traits_type::to_int_type(_piece.front());
    }

private:
    QFile& _file;
    std::string _piece;
};

}  // namespace

std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfig(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'{')) return serversFromJson(trimmed.toUtf8());
    if (trimmed.contains(QLatin1String("://"))) return serversFromLinks(trimmed);
    const auto decoded = decodeSubscription(trimmed);
    if (!decoded) return std::vector<ZarvoServer>{};
    return serversFromLinks(*decoded);
}

std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfig(QByteArrayView bytes) {
    qsizetype first = 0;
    qsizetype end = bytes.size();
    while (first < end && configSpace(bytes[first])) ++first;
    while (end > first && configSpace(bytes[end - 1])) --end;
    const QByteArrayView trimmed = bytes.sliced(first, end - first);
    // A JSON document is read from its bytes as they are, when they are what the text form would
    // give: valid UTF-8 with no other white space around it.
    if (!trimmed.isEmpty() && trimmed.front() == '{' && (trimmed.back() & 0x80) == 0 && trimmed.isValidUtf8())
        return serversFromJson(trimmed);
    return parseServersFromConfig(QString::fromUtf8(bytes));
}

std::expected<std::vector<ZarvoServer>, QString> parseServersFromConfigFile(const QString& path, const std::atomic<bool>* cancelled) {
    QFile file(path);
    if (!file.exists()) return std::vector<ZarvoServer>{};
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(file.errorString());
    {
        // A JSON document is read as it streams past. The parser accepts only valid UTF-8 and
        // nothing but white space after the document, which is what the bytes' own reading needs
        // to read it as JSON too; whatever it refuses is read whole below, as it was refused.
        FilePieces pieces(file);
        std::istream stream(&pieces);
        while (stream.peek() != std::istream::traits_type::eof() && configSpace(char(stream.peek()))) stream.get();
        if (stream.peek() == '{') {
            OutboundsReader reader(cancelled);
            if (readOutbounds(stream, reader) || reader.failure() == OutboundsReader::Failure::cancelled)
                return std::move(reader).result();
        }
    }
    if (cancelled && cancelled->load()) return std::unexpected(QStringLiteral("the read was given up"));
    if (!file.seek(0)) return std::unexpected(file.errorString());
    return parseServersFromConfig(QByteArrayView(file.readAll()));
}

}  // namespace zarvo
