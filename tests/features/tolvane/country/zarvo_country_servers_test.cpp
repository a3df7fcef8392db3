// The edition's servers by country: reading them from a profile's configuration (whole, or from its
// file as it streams past, which must give the same), grouping and ranking them, the state while
// connected (from the core's group) and while disconnected (from the configuration and TCP probes
// on loopback), and the probes themselves.

#include "features/connection/notifier/service_running.h"
#include "features/profile/profile_test_env.h"
#include "features/proxy/proxy_test_env.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "support/log_capture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <variant>

namespace zarvo::test {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// What a configuration says about a server. Delay and selection are left out, since parsing gives
// them no value of their own; the test below checks them apart.
struct Brief {
    QString tag;
    QString code;
    QString host;
    int port;
    bool operator==(const Brief&) const = default;
};
// GoogleTest finds this by name for its failure messages. The code is not printed, so two briefs
// that differ only there look alike in the output.
void PrintTo(const Brief& b, std::ostream* os) { *os << b.tag.toStdString() << "@" << b.host.toStdString() << ":" << b.port; }

std::vector<Brief> briefs(const std::vector<ZarvoServer>& servers) {
    std::vector<Brief> out;
    for (const auto& s : servers) out.push_back({s.tag, s.code, s.host, s.port});
    return out;
}

// Every text goes in twice, as a string and as UTF-8 bytes, and both must give the same servers.
// Text that cannot be understood gives an empty list, not a failure; failures are for text that
// looks like JSON and is broken, as in the next test.
TEST(ZarvoCountryConfigTest, ReadsJsonOutboundsLinksAndBase64AndDropsWhatHasNoCountry) {
    // The lines cover a percent-encoded fragment with a CR LF ending, an empty line, spaces around
    // a link, a fragment without a country and a host without a port. A tag with a number in place
    // of a country code, here 7 and in the JSON row 12, counts as LV. A port that is not given
    // stays 0, except for https, where it becomes 443.
    const QString links = q("vless://id@de1.example.net:8443?security=tls#%D0%97%D0%B0%D1%80%D0%B2%D0%BE-DE-1-vless\r\n"
                            "\n"
                            "  hy2://pw@[2001:db8::1]:443#Зарво-nl-2-hy2  \n"
                            "trojan://pw@plain.example.net:443#Plain\n"
                            "ss://bm9uZQ#Зарво-DE-3-ss\n"
                            "https://web.example.net/path#Зарво-7-a+b\n");
    const QByteArray utf8 = links.toUtf8();
    const struct {
        const char* name;
        QString text;
        // The two rows with base64 of the links leave this empty and are compared with the plain
        // links instead.
        std::vector<Brief> expected;
    } table[] = {
        {"JSON: numeric and text ports, a non-numeric port, tags without country and servers without address dropped",
         q(R"({"outbounds": [
               {"type": "vless", "tag": "Зарво-DE-1-vless", "server": "a.example.net", "server_port": 443},
               {"type": "vless", "tag": "Зарво-DE-2-vless", "server": "b.example.net", "server_port": "8443"},
               {"type": "trojan", "tag": "Зарво-FI-1-trojan", "server": "c.example.net", "server_port": "https"},
               {"type": "vless", "tag": "Frankfurt", "server": "d.example.net", "server_port": 443},
               {"type": "direct", "tag": "Зарво-DE-9-direct"},
               "not an object",
               {"type": "vless", "tag": "Зарво-12-vless", "server": "e.example.net"}]})"),
         {{q("Зарво-DE-1-vless"), "DE", "a.example.net", 443},
          {q("Зарво-DE-2-vless"), "DE", "b.example.net", 8443},
          {q("Зарво-FI-1-trojan"), "FI", "c.example.net", 0},
          {q("Зарво-12-vless"), "LV", "e.example.net", 0}}},
        {"JSON without outbounds", QStringLiteral("  {\"log\": {}}  "), {}},
        {"links: percent-encoded Cyrillic fragment, IPv6 host, plus sign kept, web default port; no country or no host dropped",
         links,
         {{q("Зарво-DE-1-vless"), "DE", "de1.example.net", 8443},
          {q("Зарво-nl-2-hy2"), "NL", "2001:db8::1", 443},
          {q("Зарво-DE-3-ss"), "DE", "bm9uzq", 0},
          {q("Зарво-7-a+b"), "LV", "web.example.net", 443}}},
        {"base64 of the same links, padded", QString::fromLatin1(utf8.toBase64()), {}},
        {"URL-safe base64 without padding", QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)), {}},
        {"garbage", QStringLiteral("this is neither JSON, links nor base64!"), {}},
        {"base64 of bytes that are not UTF-8", QString::fromLatin1(QByteArray("\xff\xfe\xfd").toBase64()), {}},
        {"empty", QString(), {}},
    };
    const auto fromLinks = parseServersFromConfig(links);
    ASSERT_TRUE(fromLinks.has_value());
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto parsed = parseServersFromConfig(row.text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().toStdString();
        // The base64 rows give what the plain links give.
        const auto expected = QString::fromLatin1(row.name).startsWith(u"base64 of the same") || QString::fromLatin1(row.name).startsWith(u"URL-safe")
                                  ? briefs(*fromLinks)
                                  : row.expected;
        EXPECT_EQ(briefs(*parsed), expected);
        // The file's bytes, read as they are, give the same.
        const auto fromBytes = parseServersFromConfig(QByteArrayView(row.text.toUtf8()));
        ASSERT_TRUE(fromBytes.has_value());
        EXPECT_EQ(briefs(*fromBytes), expected);
        for (const auto& server : *parsed) {
            // A configuration knows no delay and no selection; 0 means not measured.
            EXPECT_EQ(server.delay, 0);
            EXPECT_FALSE(server.selected);
        }
    }
}

// A missing "outbounds" is fine and gives no servers, as a row above shows, but one of the wrong
// type is an error, and so is text that starts as an object and does not parse.
TEST(ZarvoCountryConfigTest, AJsonTextThatIsNoObjectOrHasNoListFails) {
    for (const char* text : {"{not json", "{\"outbounds\": {\"tag\": \"x\"}}", "{\"outbounds\": 3}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseServersFromConfig(QString::fromUtf8(text)).has_value());
    }
    // The reason names no part of the text (a password may stand where the parse stopped).
    const auto broken = parseServersFromConfig(QStringLiteral(R"({"outbounds": [{"password": "hunter2-secret" oops}]})"));
    ASSERT_FALSE(broken.has_value());
    EXPECT_FALSE(broken.error().contains(u"hunter2")) << broken.error().toStdString();
    EXPECT_TRUE(broken.error().contains(u"byte")) << broken.error().toStdString();
    EXPECT_FALSE(parseServersFromConfig(QStringLiteral("{") + QString(200, u'[')).has_value());
}

// ---- The file read as it streams past: what its bytes read whole give -----------------------------

// The servers in brief, or the failure's text.
std::variant<std::vector<Brief>, QString> outcome(const std::expected<std::vector<ZarvoServer>, QString>& read) {
    // Success and failure go into one variant, so a single comparison covers the servers and the
    // error's wording.
    if (!read) return read.error();
    return briefs(*read);
}

// The port goes in as raw JSON, so the caller picks its type: 443 is a number, and "8443" with its
// quotes is text. Nothing is escaped, so tag and server must hold no quotes or backslashes.
QByteArray outbound(const QByteArray& tag, const QByteArray& server, const QByteArray& port) {
    return QByteArray(R"({"type": "vless", "tag": ")") + tag + R"(", "server": ")" + server + R"(", "server_port": )" + port + "}";
}

class ZarvoConfigFileTest : public ::testing::Test {
protected:
    // One file name serves all rows, so Truncate has to remove an earlier row's content. The QFile
    // closes and flushes when it goes out of scope, so the path returned can be read at once.
    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("config.json"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ZarvoConfigFileTest, AFileGivesWhatItsBytesGive) {
    const QByteArray de = outbound("Зарво-DE-1-vless", "de.example.net", "443");
    const QByteArray fi = outbound("Зарво-FI-2-hy2", "fi.example.net", "\"8443\"");
    // Seventy arrays inside one object go past the limit of 64 levels. They come after a good list
    // of outbounds, so the row shows that a late error discards servers already read.
    QByteArray deep = "{\"outbounds\": [" + de + "], \"x\": ";
    for (int i = 0; i < 70; ++i) deep += '[';
    for (int i = 0; i < 70; ++i) deep += ']';
    deep += '}';
    // The last of a repeated key decides, even on whether there is an error: a number followed by
    // a list is read, a list followed by a number fails, and null counts as no servers. A server
    // value that is not text is written out as JSON with its keys sorted, so b before a comes back
    // as a before b. A port has to be a whole number or its text, so 443.0 gives 0.
    const struct {
        const char* name;
        QByteArray content;
        // The byte in the broken row can be counted: 15 bytes up to the [, then 97 for the
        // outbound with two for each Cyrillic letter, make 112. The comma is 113, and the ] that
        // cannot follow it is 114. The count starts at 1 and is in bytes, not characters.
        std::variant<std::vector<Brief>, QString> expected;
    } table[] = {
        {"plain", "{\"outbounds\": [" + de + ", " + fi + "]}",
         std::vector<Brief>{{QString::fromUtf8("Зарво-DE-1-vless"), "DE", "de.example.net", 443},
                            {QString::fromUtf8("Зарво-FI-2-hy2"), "FI", "fi.example.net", 8443}}},
        {"white space of every kind around it", "\v\f \r\n{\"outbounds\": [" + de + "]}\n\f",
         std::vector<Brief>{{QString::fromUtf8("Зарво-DE-1-vless"), "DE", "de.example.net", 443}}},
        {"the last of a repeated key counts, at the top and in an outbound",
         "{\"outbounds\": [" + de + "], \"outbounds\": [" + fi + R"(, {"tag": "x", "server": "a", "tag": "Зарво-SE-3-ss"}]})",
         std::vector<Brief>{{QString::fromUtf8("Зарво-FI-2-hy2"), "FI", "fi.example.net", 8443},
                            {QString::fromUtf8("Зарво-SE-3-ss"), "SE", "a", 0}}},
        {"a list given as nothing after one given", "{\"outbounds\": [" + de + "], \"outbounds\": null}", std::vector<Brief>{}},
        {"a list given after a number", "{\"outbounds\": 3, \"outbounds\": [" + fi + "]}",
         std::vector<Brief>{{QString::fromUtf8("Зарво-FI-2-hy2"), "FI", "fi.example.net", 8443}}},
        {"a number given after a list", "{\"outbounds\": [" + de + "], \"outbounds\": 3}", QStringLiteral("\"outbounds\" is not a list")},
        {"values that are no text read as JSON; a decimal port is no port",
         R"({"outbounds": [{"tag": "Зарво-NL-4-vless", "server": {"b": [1, {"c": null}], "a": true}, "server_port": 443.0}]})",
         std::vector<Brief>{{QString::fromUtf8("Зарво-NL-4-vless"), "NL", R"({"a":true,"b":[1,{"c":null}]})", 0}}},
        {"outbounds only at the top; members that are no object skipped",
         "{\"route\": {\"outbounds\": [" + de + "]}, \"outbounds\": [[" + de + "], 7, \"x\", " + fi + "]}",
         std::vector<Brief>{{QString::fromUtf8("Зарво-FI-2-hy2"), "FI", "fi.example.net", 8443}}},
        {"broken JSON", "{\"outbounds\": [" + de + ",]}", QStringLiteral("the configuration is not valid JSON (at byte 114)")},
        {"a number too large", "{\"outbounds\": [], \"n\": 1e999}", QStringLiteral("the configuration is not valid JSON")},
        {"nested too deeply", deep, QStringLiteral("nests deeper than 64 levels")},
        // Read as text: the bytes that are no UTF-8 become replacement characters.
        {"not UTF-8", "{\"outbounds\": [" + outbound("Зарво-DE-5-\xff", "h.example.net", "1") + "]}",
         std::vector<Brief>{{QString::fromUtf8("Зарво-DE-5-\xff"), "DE", "h.example.net", 1}}},
        {"a byte order mark, dropped as the text is read", "\xef\xbb\xbf{\"outbounds\": [" + de + "]}",
         std::vector<Brief>{{QString::fromUtf8("Зарво-DE-1-vless"), "DE", "de.example.net", 443}}},
        {"links", "vless://id@de1.example.net:8443#Зарво-DE-6-vless\n",
         std::vector<Brief>{{QString::fromUtf8("Зарво-DE-6-vless"), "DE", "de1.example.net", 8443}}},
        {"empty", "", std::vector<Brief>{}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // The bytes are checked against the row first and the file then against the bytes, so a
        // failure tells which of the two readers is off.
        const auto whole = outcome(parseServersFromConfig(QByteArrayView(row.content)));
        EXPECT_EQ(whole, row.expected);
        EXPECT_EQ(outcome(parseServersFromConfigFile(write(row.content))), whole);
    }
    // No file: no servers.
    const auto none = parseServersFromConfigFile(dir.filePath(QStringLiteral("none.json")));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_F(ZarvoConfigFileTest, ALargeFileIsReadWholeUnlessGivenUp) {
    QByteArray content = "{\"log\": {\"level\": \"warn\"}, \"outbounds\": [";
    constexpr int count = 20'000;
    for (int i = 0; i < count; ++i) {
        if (i) content += ",\n";
        const QByteArray n = QByteArray::number(i);
        // The number is in tag, host and port, so a server can be traced back to its place: 19999
        // is odd, hence DE and vless with port 19999, and 0 is even, hence FI and hy2, which is
        // UDP.
        content += outbound(i % 2 ? "Зарво-DE-" + n + "-vless" : "Зарво-FI-" + n + "-hy2", n + ".example.net", n);
    }
    content += "]}";
    const QString path = write(content);
    const auto read = parseServersFromConfigFile(path);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    ASSERT_EQ(read->size(), std::size_t(count));
    EXPECT_EQ(read->back().tag, QString::fromUtf8("Зарво-DE-19999-vless"));
    EXPECT_EQ(read->back().port, 19999);
    EXPECT_TRUE(read->front().udp);

    // The flag is set before the call starts. A reading that is given up yields a failure, not the
    // servers read so far.
    std::atomic<bool> givenUp{true};
    EXPECT_FALSE(parseServersFromConfigFile(path, &givenUp).has_value());
}

// Only tag, delay and code can differ; host and port stay empty. The tiers below therefore follow
// from the tag's text and the delay alone.
ZarvoServer server(const char* tag, int delay, const char* code = "DE") {
    return ZarvoServer{q(tag), QString::fromLatin1(code), delay, {}, 0, false, {}};
}

TEST(ZarvoCountryRankingTest, BestDelayTiersAndOrder) {
    // The result is the smallest real ping, else 65000 if a server was tried without answer, else
    // 0. So {0, 65000, 320} gives 320 and not the 0 of a plain minimum, and an empty list gives 0.
    const auto best = [](std::initializer_list<int> delays) {
        ZarvoCountryStat stat{ZarvoCountry::byCode(QStringLiteral("DE")), {}};
        for (int d : delays) stat.servers.push_back(server("Зарво-DE-1-vless", d));
        return stat.bestDelay();
    };
    EXPECT_EQ(best({0, 65000, 320}), 320);
    EXPECT_EQ(best({0, 65000}), 65000);
    EXPECT_EQ(best({0, 0}), 0);
    EXPECT_EQ(best({}), 0);
    EXPECT_EQ(best({900, 70000, 15}), 15);

    // Tiers from best to worst: measured TCP, unmeasured TCP, measured UDP, unmeasured UDP, no
    // answer. A UDP server with 1 ms thus stands behind a TCP server nobody has measured. HY2 in
    // capitals still means UDP, and a tag that names no protocol counts as TCP.
    const struct {
        const char* tag;
        int delay;
        int tier;
    } tiers[] = {
        {"Зарво-DE-1-vless", 120, 0}, {"Зарво-DE-1-vless", 0, 1}, {"Зарво-DE-1-hysteria2", 1, 2}, {"Зарво-DE-1-HY2", 0, 3},
        {"Зарво-DE-1-vless", 65000, 4}, {"Зарво-DE-1-hy2", 99999, 4}, {"Other", 5, 0},
    };
    for (const auto& row : tiers) EXPECT_EQ(zarvoServerTier(server(row.tag, row.delay)), row.tier) << row.tag << " " << row.delay;

    // 40 and 900 share tier 0 and are sorted by delay; the 900 still stands before the unmeasured
    // server in tier 1. The two failed servers share tier 4, where the protocol decides.
    const auto ranked = rankServers({server("Зарво-DE-1-hy2", 50), server("Зарво-DE-2-vless", 0), server("Зарво-DE-3-vless", 900),
                                     server("Зарво-DE-4-hy2", 65000), server("Зарво-DE-5-vless", 65000), server("Зарво-DE-6-vless", 40)});
    QStringList tags;
    for (const auto& s : ranked) tags << s.tag;
    // Measured TCP by delay, unmeasured TCP, UDP; of the failed ones TCP before UDP.
    EXPECT_EQ(tags, QStringList({q("Зарво-DE-6-vless"), q("Зарво-DE-3-vless"), q("Зарво-DE-2-vless"), q("Зарво-DE-1-hy2"),
                                 q("Зарво-DE-5-vless"), q("Зарво-DE-4-hy2")}));
}

TEST(ZarvoCountryRankingTest, GroupingKeepsInputOrderAndSortsByRussianName) {
    const auto stats = groupByCountry({server("a", 1, "DE"), server("b", 2, "FI"), server("c", 3, "DE"), server("d", 4, "XX"),
                                       server("e", 5, "EE")});
    QStringList codes;
    for (const auto& s : stats) codes << s.country.code;
    // "XX" (Latin) before Германия, Финляндия, Эстония.
    EXPECT_EQ(codes, QStringList({"XX", "DE", "FI", "EE"}));
    // A code outside the table makes a country whose name is the code itself, which is also what
    // it is sorted by.
    EXPECT_EQ(stats[0].country, (ZarvoCountry{"XX", "XX", {}, {}, false}));
    ASSERT_EQ(stats[1].servers.size(), 2u);
    EXPECT_EQ(stats[1].servers[0].tag, u"a");
    EXPECT_EQ(stats[1].servers[1].tag, u"c");
}

// Makes one member of a group. coreCountry is the country in the core's IP information, in lower
// case in these tests, and is a second source next to the tag. isGroup together with selectedTag
// makes the nested automatic member.
tcore::OutboundInfo member(const char* tag, int delay, const char* coreCountry = "", bool isGroup = false, const char* selectedTag = "") {
    tcore::OutboundInfo o;
    o.set_tag(tag);
    o.set_urltestdelay(delay);
    o.mutable_ipinfo()->set_country_code(coreCountry);
    o.set_isgroup(isGroup);
    o.set_groupselectedtag(selectedTag);
    return o;
}

TEST(ZarvoCountryRunningStateTest, TheTagsCountryWinsAndTheAutomaticMemberStandsApart) {
    tcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected("auto");
    *group.add_items() = member("Зарво-FI-1-vless", 80, "de");
    *group.add_items() = member("auto", 35, "", true, "Зарво-NL-2-hy2");
    *group.add_items() = member("Зарво-NL-2-hy2", 35);
    *group.add_items() = member("Frankfurt", 12, "de");
    *group.add_items() = member("direct", 0);

    // The five members cover the sources of a country. FI-1 keeps FI from its tag though the core
    // says de; Frankfurt has no code in its tag and takes DE from the core; NL-2 has only its tag;
    // direct has neither and lands in no country. auto is a group, so it goes to autoServer and is
    // not counted under NL.
    const ZarvoCountriesState state = countriesFromGroup(group);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.activeCode, u"NL");  // the country of the server the automatic member uses
    ASSERT_TRUE(state.autoServer.has_value());
    EXPECT_EQ(*state.autoServer, (ZarvoServer{"auto", "NL", 35, {}, 0, true, q("Зарво-NL-2-hy2")}));
    QStringList codes;
    for (const auto& s : state.countries) codes << s.country.code + QString::number(s.servers.size());
    EXPECT_EQ(codes, QStringList({"DE1", "NL1", "FI1"}));  // Германия, Нидерланды, Финляндия
    EXPECT_EQ(state.byCode("DE")->servers[0].tag, u"Frankfurt");
    EXPECT_EQ(state.byCode("de"), nullptr);

    // The same group with another selection: the mark moves from the automatic member to the
    // server itself, and the active country is now the server's own.
    group.set_selected("Frankfurt");
    const ZarvoCountriesState direct = countriesFromGroup(group);
    EXPECT_EQ(direct.activeCode, u"DE");
    EXPECT_TRUE(direct.byCode("DE")->servers[0].selected);
    EXPECT_FALSE(direct.autoServer->selected);

    group.set_selected("direct");
    EXPECT_TRUE(countriesFromGroup(group).activeCode.isEmpty());
}

// ---- Probes on loopback ---------------------------------------------------------------------------

// A loopback listener whose accept queue is full and never drained: further connects get no answer.
class FullBacklogListener {
public:
    // Binds to a port the system picks, listens with the smallest backlog and then connects four
    // times without accepting. Those that fit stay in the queue, and from then on new connection
    // requests go unanswered, so a probe sees silence and not a refusal.
    FullBacklogListener() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 from the braces, which asks the kernel for a free one; getsockname
        // below reads back which it was, in network byte order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Fill the queue: the connects that fit complete, the rest hang.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, or the first connect that does not fit would hold up the constructor.
            // Its result is not looked at, because a connect still in progress is an expected
            // outcome.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            _clients.push_back(fd);
        }
    }
    ~FullBacklogListener() {
        for (int fd : _clients) ::close(fd);
        ::close(_listener);
    }
    int port = 0;

private:
    int _listener = -1;
    std::vector<int> _clients;
};

TEST(ZarvoCountryProbeTest, AListenerClosedPortAndFullBacklog) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const auto open = awaitTask(tcpProbe(QStringLiteral("127.0.0.1"), listener.serverPort()));
    ASSERT_TRUE(open.has_value());
    // A connect on loopback may take less than a millisecond, yet the result must not be 0, which
    // means not measured.
    EXPECT_GE(*open, 1);
    EXPECT_LT(*open, 65000);

    // Refused at once: far sooner than the limit (awaitTask gives up after 20 s).
    const auto closed = awaitTask(tcpProbe(QStringLiteral("127.0.0.1"), freeLoopbackPort(), std::chrono::minutes(2)));
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(*closed, 65000);

    FullBacklogListener full;
    QElapsedTimer waited;
    waited.start();
    const auto silent = awaitTask(tcpProbe(QStringLiteral("127.0.0.1"), full.port, std::chrono::milliseconds(300)));
    ASSERT_TRUE(silent.has_value());
    EXPECT_EQ(*silent, 65000);
    EXPECT_GE(waited.elapsed(), 250);  // ended by the limit (a coarse timer may fire 5% early)

    // Ports outside 1 to 65535, and the empty host below, read as no answer and not as an
    // exception.
    for (int port : {0, -1, 70000}) EXPECT_EQ(awaitTask(tcpProbe(QStringLiteral("127.0.0.1"), port)), 65000) << port;
    EXPECT_EQ(awaitTask(tcpProbe(QString(), 443)), 65000);
}

// A probe without a network that records what runs beside it. Everything comes by value, because
// the coroutine goes on after the call has returned and references could dangle. It returns its
// port as the delay, so each result shows which call it came from.
QCoro::Task<int> countedProbe(std::shared_ptr<int> inFlight, std::shared_ptr<int> most, std::shared_ptr<QStringList> seen, QString host,
                              int port) {
    ++*inFlight;
    *most = std::max(*most, *inFlight);
    *seen << host + QLatin1Char(':') + QString::number(port);
    // The pause keeps the probe in flight while others start; without it each could finish before
    // the next began, and the highest count would stay at 1.
    state::OneShot<> later;
    QTimer::singleShot(2, [later] { later.set(); });
    co_await later;
    --*inFlight;
    co_return port;
}

TEST(ZarvoCountryProbeTest, AtMost32ProbesRunAtATimeAndEveryServerIsMeasured) {
    std::vector<ZarvoServer> servers;
    // Tag, host and port carry the same number, so t99 must come back as 99. The first server has
    // port 0, the mark for a port that was not given.
    for (int i = 0; i < 100; ++i)
        servers.push_back(ZarvoServer{QStringLiteral("t%1").arg(i), "DE", 0, QStringLiteral("h%1").arg(i), i, false, {}});
    // Repeats a tag with another host and port: 101 probes run, but the result is keyed by tag and
    // holds 100 entries.
    servers.push_back(ZarvoServer{"t5", "DE", 0, "again", 7000, false, {}});  // the later one wins
    auto inFlight = std::make_shared<int>(0);
    auto most = std::make_shared<int>(0);
    auto seen = std::make_shared<QStringList>();
    const ServerProbe probe = [=](QString host, int port) { return countedProbe(inFlight, most, seen, std::move(host), port); };
    const auto delays = awaitTask(probeServers(servers, probe));
    ASSERT_TRUE(delays.has_value());
    // Equality checks both sides: the limit is not passed, and it is reached, so the probes do run
    // in parallel.
    EXPECT_EQ(*most, kMaxParallelProbes);
    EXPECT_EQ(seen->size(), 101);
    EXPECT_TRUE(seen->contains("h0:443"));  // a port not given is probed as 443
    EXPECT_EQ(delays->size(), 100);
    EXPECT_EQ(delays->value("t0"), 443);
    EXPECT_EQ(delays->value("t99"), 99);
    EXPECT_EQ(delays->value("t5"), 7000);

    *most = 0;
    const auto few = awaitTask(probeServers({servers[1], servers[2]}, probe));
    ASSERT_TRUE(few.has_value());
    EXPECT_EQ(*most, 2);
    // An empty list must finish with an empty result and not wait for a probe that never comes.
    EXPECT_EQ(awaitTask(probeServers({}, probe)), (QHash<QString, int>{}));
}

// ---- The providers --------------------------------------------------------------------------------

class ZarvoCountriesDisconnectedTest : public ::testing::Test {
protected:
    // A listener for FI and a closed port for DE make one server that answers and one that does
    // not. The configured servers and the running flag are replaced, while the probes stay the
    // real ones and connect to these ports.
    void SetUp() override {
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        // The count tells how often the listener was probed.
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            while (auto* socket = listener.nextPendingConnection()) {
                ++accepted;
                socket->deleteLater();
            }
        });
        const std::vector<ZarvoServer> servers{
            {q("Зарво-FI-1-vless"), "FI", 0, "127.0.0.1", listener.serverPort(), false, {}},
            {q("Зарво-DE-1-vless"), "DE", 0, "127.0.0.1", freeLoopbackPort(), false, {}},
        };
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            serviceRunningProvider.overrideWithValue(false),
            zarvoConfigServersProvider.overrideWithValue(servers),
        });
    }

    QTcpServer listener;
    int accepted = 0;
    std::unique_ptr<state::Container> container;
};

TEST_F(ZarvoCountriesDisconnectedTest, TheConfiguredServersComeFirstUnmeasuredThenWithTheirProbes) {
    std::vector<state::AsyncValue<ZarvoCountriesState>> seen;
    auto watching = container->listen(zarvoCountriesProvider, [&](const auto&, const auto& next) { seen.push_back(next); }, true);
    const auto delaysOf = [](const ZarvoCountriesState& state) {
        QStringList out;
        for (const auto& c : state.countries)
            for (const auto& s : c.servers) out << c.country.code + QString::number(s.delay);
        return out;
    };
    // Germany sorts before Finland by its Russian name, so index 1 is FI. Its delay is above 0
    // only once the probes are in, and the size check keeps the index valid.
    ASSERT_TRUE(waitUntil([&] {
        const auto now = container->read(zarvoCountriesProvider);
        return now.isData() && now.valueOrNull()->countries.size() == 2 && now.valueOrNull()->countries[1].servers[0].delay > 0;
    }));
    // The first data state has the servers without delays.
    const auto firstData = std::find_if(seen.begin(), seen.end(), [](const auto& v) { return v.isData(); });
    ASSERT_NE(firstData, seen.end());
    EXPECT_EQ(delaysOf(*firstData->valueOrNull()), QStringList({"DE0", "FI0"}));
    const ZarvoCountriesState measured = *container->read(zarvoCountriesProvider).valueOrNull();
    EXPECT_FALSE(measured.running);
    EXPECT_FALSE(measured.autoServer.has_value());
    EXPECT_TRUE(measured.activeCode.isEmpty());
    EXPECT_EQ(measured.countries[0].servers[0].delay, 65000);  // nothing listens
    EXPECT_GE(measured.countries[1].servers[0].delay, 1);
    EXPECT_LT(measured.countries[1].servers[0].delay, 65000);
    EXPECT_EQ(accepted, 1);

    // Measuring again probes every server again; the previous delays stay until the new ones arrive.
    const auto actions = container->read(zarvoCountryActionsProvider);
    // The action ends before the new delays are in, so the next read falls between the two rounds
    // and must still find the old numbers and not 0.
    ASSERT_TRUE(awaitDone(actions->refreshPing()));
    const auto during = container->read(zarvoCountriesProvider);
    ASSERT_NE(during.valueOrNull(), nullptr);
    EXPECT_EQ(delaysOf(*during.valueOrNull()), delaysOf(measured));
    EXPECT_TRUE(waitUntil([&] { return accepted == 2; }));
    EXPECT_TRUE(waitUntil([&] { return container->read(zarvoCountriesProvider).isData(); }));
}

// The servers of a build: at once, or once `gate` opens (throwing what it failed with).
QCoro::Task<std::vector<ZarvoServer>> gatedServers(std::vector<ZarvoServer> servers, std::shared_ptr<std::optional<state::OneShot<>>> gate) {
    // The gate is looked at when a build runs, not when the provider is set up. Empty at first, it
    // lets the first build through; once filled, the next build waits on it.
    if (*gate) {
        // Copies of a OneShot share one state, so the coroutine wakes when the original is opened
        // or failed, and a failure is thrown here.
        state::OneShot<> opening = **gate;
        co_await opening;
    }
    co_return servers;
}

TEST(ZarvoCountriesDisconnectedListTest, ALargeListGivesWhatTheSmallPathGivesAndLoadingKeepsIt) {
    const char* codes[] = {"DE", "FI", "NL", "LV", "DE"};
    for (const std::size_t size : {std::size_t(40), std::size_t(kLargeServerList) + 700}) {
        SCOPED_TRACE(size);
        std::vector<ZarvoServer> servers;
        QHash<QString, int> delays;
        // The remainders mix the cases: i % 5 spreads four countries with DE twice, i % 7 makes
        // every seventh server UDP, i % 3 gives a third of them port 0, and only server 3 carries
        // a selection. Server 5 gets no answer (5 % 4 = 1), server 6 gets 7 ms, and server 4 has
        // no entry in the delays at all.
        for (std::size_t i = 0; i < size; ++i) {
            const QString code = QString::fromLatin1(codes[i % 5]);
            const QString tag = q("Зарво-") + code + QLatin1Char('-') + QString::number(i) + (i % 7 == 0 ? QStringLiteral("-hy2") : QStringLiteral("-vless"));
            // Selection marks of the file are not the disconnected state's: they are cleared.
            servers.push_back({tag, code, 0, QStringLiteral("s%1.example.net").arg(i), int(i % 3) * 443, i == 3, i == 3 ? tag : QString(), i % 7 == 0});
            // Measured, no answer, and (every fourth) not measured.
            if (i % 4 != 0) delays.insert(tag, i % 4 == 1 ? kNoAnswerDelay : int(i % 900) + 1);
        }
        // The grouping called directly, without the providers, is the measure for both sizes.
        const ZarvoCountriesState expected = configuredCountries(servers, delays);
        ASSERT_EQ(expected.countries.size(), 4u);
        // Guards the data itself: unless unmeasured, answered and silent servers all occur, the
        // comparison would prove less than it seems.
        std::set<int> kinds;
        for (const auto& country : expected.countries)
            for (const auto& server : country.servers) kinds.insert(server.delay <= 0 ? 0 : server.delay >= kNoAnswerDelay ? 2 : 1);
        ASSERT_EQ(kinds.size(), 3u);

        auto gate = std::make_shared<std::optional<state::OneShot<>>>();
        state::Container container({
            serviceRunningProvider.overrideWithValue(false),
            zarvoConfigServersProvider.overrideWith([servers, gate](state::Ref&) { return gatedServers(servers, gate); }),
            zarvoProbeProvider.overrideWithValue(delays),
        });
        std::vector<state::AsyncValue<ZarvoCountriesState>> seen;
        auto watching = container.listen(zarvoCountriesProvider, [&](const auto&, const auto& next) { seen.push_back(next); }, true);
        ASSERT_TRUE(waitUntil([&] { return container.read(zarvoCountriesProvider).isData(); }));
        EXPECT_EQ(*container.read(zarvoCountriesProvider).valueOrNull(), expected);
        // No other data on the way (a large list is loading until counted).
        for (const auto& value : seen) {
            if (value.isData()) {
                EXPECT_EQ(*value.valueOrNull(), expected);
            }
        }

        // Read again: loading, with the previous list's state beside it; then a failure passes through.
        gate->emplace();
        // The gate is filled before the invalidation, so the rebuild stops at it and the loading
        // state lasts until the test fails the gate.
        container.invalidate(zarvoConfigServersProvider);
        ASSERT_TRUE(waitUntil([&] {
            const auto now = container.read(zarvoCountriesProvider);
            return now.isLoading() && now.valueOrNull() && *now.valueOrNull() == expected;
        }));
        (*gate)->fail(std::make_exception_ptr(std::runtime_error("unreadable")));
        ASSERT_TRUE(waitUntil([&] { return container.read(zarvoCountriesProvider).hasError(); }));
        EXPECT_TRUE(container.read(zarvoCountriesProvider).errorOrNull()->message.contains(QStringLiteral("unreadable")));
    }
}

class ZarvoConfigServersTest : public ProfileStackTest {};

TEST_F(ZarvoConfigServersTest, TheActiveProfilesFileIsReadAndAnUnreadableOneGivesNoServers) {
    // No profile: nothing.
    const auto none = awaitTask(state::future(*container, zarvoConfigServersProvider));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    // The link has no country in its name and would give no servers; it is added for the profile
    // and its file, which the test then overwrites.
    ASSERT_TRUE(run(repository()->addLocal(QStringLiteral("trojan://p@a.example.net:443#P"))).has_value());
    const auto stored = profiles();
    ASSERT_EQ(stored.size(), 1u);
    const QString file = paths().file(stored.front().id()).value();
    const auto write = [&](const QByteArray& content) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    };
    write(R"({"outbounds": [{"type": "vless", "tag": "Зарво-SE-1-vless", "server": "se.example.net", "server_port": 443}]})");
    // Drops the result read before, so that the next future reads the file as it is now.
    container->invalidate(zarvoConfigServersProvider);
    const auto servers = awaitTask(state::future(*container, zarvoConfigServersProvider));
    ASSERT_TRUE(servers.has_value());
    EXPECT_EQ(briefs(*servers), (std::vector<Brief>{{q("Зарво-SE-1-vless"), "SE", "se.example.net", 443}}));

    LogCapture logs;
    write("{\"outbounds\": 5}");
    container->invalidate(zarvoConfigServersProvider);
    const auto broken = awaitTask(state::future(*container, zarvoConfigServersProvider));
    // The parser reports a failure, but the provider turns it into an empty list and a debug line,
    // so readers of the servers see no error.
    ASSERT_TRUE(broken.has_value());
    EXPECT_TRUE(broken->empty());
    const QStringList lines = logs.messages(QStringLiteral("bootstrap"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("zarvo country: config parse failed: "))) << lines[0].toStdString();
    EXPECT_EQ(logs.records().back().level, log::Level::Debug);

    logs.clear();
    // A file that is gone also gives no servers, but unlike a broken one it leaves no log line.
    QFile::remove(file);
    container->invalidate(zarvoConfigServersProvider);
    const auto gone = awaitTask(state::future(*container, zarvoConfigServersProvider));
    ASSERT_TRUE(gone.has_value());
    EXPECT_TRUE(gone->empty());
    EXPECT_TRUE(logs.messages(QStringLiteral("bootstrap")).isEmpty());
}

class ZarvoCountriesConnectedTest : public ProxyStackTest {
protected:
    // Gives an empty state while there is no data, so the waits below can call it at any time. An
    // empty result therefore does not prove that there are no servers; where that matters, isData
    // is checked as well.
    ZarvoCountriesState current() {
        const auto value = container->read(zarvoCountriesProvider);
        return value.isData() ? *value.valueOrNull() : ZarvoCountriesState{};
    }
    bool choose(const QString& code) { return awaitDone(container->read(zarvoCountryActionsProvider)->choose(code)); }
};

TEST_F(ZarvoCountriesConnectedTest, TheCoresGroupIsFollowedAndTheGuardMovesOffTheUdpServerOverTheCore) {
    // Inner lists of name and value become JSON objects through the library's initializer lists.
    // The ports need no listener, as the delays are scripted below.
    const nlohmann::json config{
        {"outbounds",
         {{{"type", "hysteria2"}, {"tag", "Зарво-NL-1-hysteria2"}, {"server", "127.0.0.1"}, {"server_port", 1}, {"password", "p"}},
          {{"type", "vless"}, {"tag", "Зарво-FI-1-vless"}, {"server", "127.0.0.1"}, {"server_port", 2},
           {"uuid", "4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e"}},
          {{"type", "vless"}, {"tag", "Зарво-DE-1-vless"}, {"server", "127.0.0.1"}, {"server_port", 3},
           {"uuid", "4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e"}},
          {{"type", "direct"}, {"tag", "direct"}}}}};
    ASSERT_TRUE(startCore(config));
    // The UDP server is the fastest with 10 ms, so the automatic member picks it; among the TCP
    // servers FI with 50 beats DE with 80.
    control({{"cmd", "scriptDelays"}, {"delays", {{"Зарво-NL-1-hysteria2", 10}, {"Зарво-FI-1-vless", 50}, {"Зарво-DE-1-vless", 80}}}});
    // The watcher and the guard are in place before the connection starts, so neither misses the
    // first group.
    auto watching = container->listen(zarvoCountriesProvider, [](const auto&, const auto&) {});
    container->read(zarvoCountryGuardProvider);
    LogCapture logs;
    setRunning(true);

    // The core's automatic member uses the UDP server; the guard asks for a URL test, and once the
    // TCP servers are measured it selects the best of them.
    ASSERT_TRUE(waitUntil([&] { return current().activeCode == u"FI" && current().byCode("FI")->servers[0].selected; }));
    const ZarvoCountriesState state = current();
    EXPECT_TRUE(state.running);
    QStringList codes;
    for (const auto& c : state.countries) codes << c.country.code;
    EXPECT_EQ(codes, QStringList({"DE", "NL", "FI"}));
    ASSERT_TRUE(state.autoServer.has_value());
    // The guard changes the selection in the outer group only; the automatic member itself still
    // uses the UDP server.
    EXPECT_EQ(state.autoServer->selectedTag, q("Зарво-NL-1-hysteria2"));
    EXPECT_EQ(state.autoServer->code, u"NL");
    EXPECT_EQ(state.byCode("FI")->servers[0].delay, 50);
    EXPECT_TRUE(logs.contains(QStringLiteral("bootstrap"), q("zarvo country: авто → Зарво-FI-1-vless (was auto/Зарво-NL-1-hysteria2)")));

    ASSERT_TRUE(choose("DE"));
    // The choice goes to the core and comes back as a group update, so it is awaited here and not
    // expected at once.
    EXPECT_TRUE(waitUntil([&] { return current().activeCode == u"DE"; }));
    ASSERT_TRUE(choose(""));
    EXPECT_TRUE(waitUntil([&] { return current().autoServer && current().autoServer->selected; }));

    // Disconnected: the servers come from the active profile's file again (there is none here).
    setRunning(false);
    // isData is needed next to running, because the empty state that current() returns while
    // loading is not running either.
    EXPECT_TRUE(waitUntil([&] { return container->read(zarvoCountriesProvider).isData() && !current().running; }));
    EXPECT_TRUE(current().countries.empty());
}

}  // namespace
}  // namespace zarvo::test
