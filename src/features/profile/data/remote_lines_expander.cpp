#include "features/profile/data/remote_lines_expander.h"

#include "core/directories/owner_only.h"
#include "core/http_client/dio_http_client.h"
#include "utils/off_main_thread.h"

#include <QChar>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>

namespace zarvo {

namespace {

// Files are read and written in pieces of this size: a content never stands whole in memory.
constexpr qint64 pieceBytes = 64 * 1024;
// A line that starts as an address but is longer than this is not downloaded.
constexpr qsizetype maxAddressBytes = 64 * 1024;

bool startsAsAddress(QByteArrayView head) {
    return head.startsWith("http://") || head.startsWith("https://");
}

// Drops the white space (as QString::trimmed sees it) at both ends of a text that arrives in
// pieces, and passes the rest on to `out` (none: only counts). Keeps back nothing but a run of
// white space, until it knows whether more text follows it, and an unfinished UTF-8 sequence.
class TrimmingWriter {
public:
    explicit TrimmingWriter(QIODevice* out) : _out(out) {}

    bool feed(QByteArrayView bytes) {
        QByteArray joined;
        if (!_carry.isEmpty()) {
            joined = _carry + bytes.toByteArray();
            _carry.clear();
            bytes = joined;
        }
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        qsizetype from = 0;          // start of the bytes to write from this piece
        qsizetype lastTextEnd = -1;  // end of the last code point that is not white space
        while (i < n) {
            const int length = sequenceLength(bytes, i);
            if (i + length > n) {  // finished by the next piece
                _carry = bytes.sliced(i).toByteArray();
                break;
            }
            const bool space = isSpace(bytes, i, length);
            if (!_started) {
                if (!space) {
                    _started = true;
                    from = i;
                    lastTextEnd = i + length;
                }
            } else if (!space) {
                lastTextEnd = i + length;
            }
            i += length;
        }
        const qsizetype end = i;
        if (!_started) return true;
        if (lastTextEnd < 0) {  // only white space in this piece: it waits
            _pending.append(bytes.sliced(from, end - from));
            return true;
        }
        if (!write(_pending) || !write(bytes.sliced(from, lastTextEnd - from))) return false;
        _pending = bytes.sliced(lastTextEnd, end - lastTextEnd).toByteArray();
        return true;
    }

    // Ends the text: the white space at its end is dropped. The writer is ready for a new text.
    bool finish() {
        bool ok = true;
        if (!_carry.isEmpty()) ok = write(_pending) && write(_carry);  // an unfinished sequence is text
        _pending.clear();
        _carry.clear();
        _started = false;
        return ok;
    }

    qint64 written() const { return _written; }

private:
    static int sequenceLength(QByteArrayView bytes, qsizetype i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) return 1;
        int length = 1;
        if ((lead & 0xE0) == 0xC0) length = 2;
        else if ((lead & 0xF0) == 0xE0) length = 3;
        else if ((lead & 0xF8) == 0xF0) length = 4;
        else return 1;  // a stray byte: text
        // Only well-formed continuation bytes make a sequence; an unfinished one waits for more.
        for (int k = 1; k < length && i + k < bytes.size(); ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return 1;
        return length;
    }

    static bool isSpace(QByteArrayView bytes, qsizetype i, int length) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (length == 1) return lead < 0x80 && QChar::isSpace(char32_t(lead));
        char32_t code = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        return QChar::isSpace(code);
    }

    bool write(QByteArrayView bytes) {
        if (bytes.isEmpty()) return true;
        _written += bytes.size();
        return !_out || _out->write(bytes.data(), bytes.size()) == bytes.size();
    }

    QIODevice* _out;
    bool _started = false;
    QByteArray _pending;
    QByteArray _carry;
    qint64 _written = 0;
};

// Calls `piece` with the bytes of each line (in one or more pieces, without the "\n") and
// `lineEnd(last)` after each line; a content with n "\n" has n + 1 lines. False when the file
// cannot be read or a callback said so.
template <class Piece, class LineEnd>
bool forEachLine(QFile& file, Piece piece, LineEnd lineEnd) {
    QByteArray buffer(pieceBytes, Qt::Uninitialized);
    while (true) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0) return false;
        if (read == 0) break;
        QByteArrayView rest(buffer.constData(), read);
        while (!rest.isEmpty()) {
            const qsizetype newline = rest.indexOf('\n');
            if (newline < 0) {
                if (!piece(rest)) return false;
                break;
            }
            if (!piece(rest.first(newline)) || !lineEnd(false)) return false;
            rest = rest.sliced(newline + 1);
        }
    }
    return lineEnd(true);
}

struct RemoteLine {
    int index = 0;
    QString address;
};

// What a first pass over the content found: the lines to download, the lines that start as
// addresses but are not downloaded, and whether trimming alone changes the content.
struct Scan {
    std::vector<RemoteLine> remote;
    std::vector<RemoteLinesOutcome::FailedLine> notDownloaded;
    bool trimmingChanges = false;
};

std::expected<Scan, QString> scan(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read the profile content: ") + file.errorString());
    Scan found;
    int index = 0;
    int addresses = 0;
    QByteArray head;  // the line's start while it may be an address
    bool candidate = true;
    qint64 lineBytes = 0;
    qint64 lineStart = 0;  // what the counter had passed on when the line began
    TrimmingWriter counter(nullptr);
    auto piece = [&](QByteArrayView bytes) {
        lineBytes += bytes.size();
        counter.feed(bytes);
        if (candidate) {
            head.append(bytes.first(std::min<qsizetype>(bytes.size(), maxAddressBytes + 1 - head.size())));
            if (head.size() >= 8 && !startsAsAddress(head)) candidate = false;
        }
        return true;
    };
    auto lineEnd = [&](bool) {
        counter.finish();
        if (candidate && startsAsAddress(head)) {
            if (++addresses > RemoteLinesExpander::maxRemoteLines) {
                found.notDownloaded.push_back(
                    {index, HttpFailure::format(QStringLiteral("more than %1 lines are addresses; this one was not downloaded")
                                                    .arg(RemoteLinesExpander::maxRemoteLines))});
            } else if (head.size() > maxAddressBytes) {
                found.notDownloaded.push_back(
                    {index, HttpFailure::format(QStringLiteral("the address is longer than %1 bytes").arg(maxAddressBytes))});
            } else {
                found.remote.push_back({index, QString::fromUtf8(head)});
            }
        } else if (counter.written() - lineStart != lineBytes) {
            found.trimmingChanges = true;
        }
        lineStart = counter.written();
        ++index;
        head.clear();
        candidate = true;
        lineBytes = 0;
        return true;
    };
    if (!forEachLine(file, piece, lineEnd))
        return std::unexpected(QStringLiteral("cannot read the profile content: ") + file.errorString());
    return found;
}

QString partPath(const QString& path, int index) { return path + QLatin1Char('.') + QString::number(index); }

// Writes the content again, each line trimmed and each downloaded line replaced by its trimmed
// body (read from its part file), through a temporary file; all in pieces.
std::expected<void, QString> rewrite(const QString& path, const std::map<int, bool>& remote) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read the profile content: ") + in.errorString());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(owner_only::kFile))
        return std::unexpected(QStringLiteral("cannot write the profile content: ") + out.errorString());
    TrimmingWriter writer(&out);
    int index = 0;
    auto piece = [&](QByteArrayView bytes) { return remote.contains(index) || writer.feed(bytes); };
    auto lineEnd = [&](bool last) {
        bool ok = true;
        if (const auto it = remote.find(index); it != remote.end() && it->second) {
            QFile part(partPath(path, index));
            if (!part.open(QIODevice::ReadOnly)) return false;
            QByteArray buffer(pieceBytes, Qt::Uninitialized);
            qint64 read = 0;
            while (ok && (read = part.read(buffer.data(), buffer.size())) > 0)
                ok = writer.feed(QByteArrayView(buffer.constData(), read));
            ok = ok && read == 0;
        }
        ok = writer.finish() && ok;
        if (!last) ok = ok && out.write("\n", 1) == 1;
        ++index;
        return ok;
    };
    if (!forEachLine(in, piece, lineEnd) || !out.commit())
        return std::unexpected(QStringLiteral("cannot write the profile content: ") + out.errorString());
    return {};
}

void removeParts(const QString& path, const std::vector<RemoteLine>& lines) {
    for (const auto& line : lines) QFile::remove(partPath(path, line.index));
}

struct Expansion {
    CancelToken cancel;
    std::shared_ptr<DioHttpClient> client;
    std::optional<QString> userAgent;
    QString path;
    std::vector<RemoteLine> lines;
    std::size_t next = 0;
    // What the bodies may take together, and what they took so far (counted as they arrive).
    qint64 budget = 0;
    qint64 used = 0;
    bool overBudget = false;
    // The cancel handle of each download that is going.
    std::map<int, CancelToken> going;
    std::map<int, bool> downloaded;  // line index -> whether its body is in its part file
    RemoteLinesOutcome outcome;

    HttpFailure budgetFailure() const {
        return HttpFailure::format(
            QStringLiteral("the lines' bodies together are larger than the limit of %1 bytes").arg(budget));
    }
    // A body grew past the budget: every download still going stops, and nothing more starts.
    void exceedBudget() {
        overBudget = true;
        auto stopping = going;
        for (auto& entry : stopping) entry.second.cancel();
    }
};

QCoro::Task<> worker(std::shared_ptr<Expansion> e) {
    while (true) {
        if (e->cancel.isCancelled()) {
            e->outcome.cancelled = true;
            co_return;
        }
        if (e->next >= e->lines.size()) co_return;
        const RemoteLine line = e->lines[e->next++];
        if (e->overBudget) {
            e->outcome.failedLines.push_back({line.index, e->budgetFailure()});
            e->downloaded[line.index] = false;
            continue;
        }
        // Its own handle: cancelled with the expansion's, or alone when the budget runs out.
        CancelToken lineCancel;
        auto forwarding = e->cancel.onCancel([lineCancel]() mutable { lineCancel.cancel(); });
        e->going[line.index] = lineCancel;
        auto counted = std::make_shared<qint64>(0);
        std::weak_ptr<Expansion> weak = e;
        auto onProgress = [weak, counted](qint64 received, qint64) {
            auto self = weak.lock();
            if (!self) return;
            // A retry or a redirect starts the body again: the count follows it down too.
            self->used += received - *counted;
            *counted = received;
            if (self->used > self->budget && !self->overBudget) self->exceedBudget();
        };
        auto download = e->client->download(line.address, partPath(e->path, line.index), lineCancel, e->userAgent,
                                            onProgress);
        auto result = co_await download;
        forwarding.close();
        e->going.erase(line.index);
        if (e->cancel.isCancelled()) {
            e->outcome.cancelled = true;
            co_return;
        }
        // Once the bodies together passed the budget, no line that was still going is taken.
        if (!result || e->overBudget) {
            const bool stoppedByBudget = e->overBudget && (result || result.error().kind == HttpFailureKind::cancel);
            e->outcome.failedLines.push_back({line.index, stoppedByBudget ? e->budgetFailure() : result.error()});
            e->downloaded[line.index] = false;
            continue;
        }
        e->downloaded[line.index] = true;
    }
}

}  // namespace

QString RemoteLinesOutcome::describeFailures() const {
    QStringList parts;
    for (const auto& f : failedLines) parts << QStringLiteral("line %1: %2").arg(f.index + 1).arg(f.failure.toString());
    return parts.join(QLatin1Char('\n'));
}

QCoro::Task<std::expected<RemoteLinesOutcome, QString>> RemoteLinesExpander::expand(CancelToken cancel,
                                                                                    std::shared_ptr<DioHttpClient> client,
                                                                                    std::optional<QString> userAgent,
                                                                                    QString path) {
    auto e = std::make_shared<Expansion>();
    e->cancel = std::move(cancel);
    e->budget = client->maxBodySize();
    e->client = std::move(client);
    e->userAgent = std::move(userAgent);
    e->path = std::move(path);
    auto reading = onWorkerThread([path = e->path] { return scan(path); });
    auto found = co_await reading;
    if (!found) co_return std::unexpected(found.error());
    e->lines = std::move(found->remote);
    e->outcome.failedLines = std::move(found->notDownloaded);
    for (const auto& failed : e->outcome.failedLines) e->downloaded[failed.index] = false;
    const bool changes = found->trimmingChanges || !e->downloaded.empty() || !e->lines.empty();

    std::vector<QCoro::Task<>> workers;
    workers.reserve(workerCount);
    for (int i = 0; i < workerCount; ++i) workers.push_back(worker(e));
    for (auto& w : workers) co_await w;
    std::sort(e->outcome.failedLines.begin(), e->outcome.failedLines.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });

    if (e->outcome.cancelled || !changes) {
        auto removing = onWorkerThread([path = e->path, lines = e->lines] {
            removeParts(path, lines);
            return true;
        });
        co_await removing;
        co_return std::move(e->outcome);
    }
    auto writing = onWorkerThread([path = e->path, lines = e->lines, downloaded = e->downloaded] {
        auto written = rewrite(path, downloaded);
        removeParts(path, lines);
        return written;
    });
    auto written = co_await writing;
    if (!written) co_return std::unexpected(written.error());
    co_return std::move(e->outcome);
}

}  // namespace zarvo
