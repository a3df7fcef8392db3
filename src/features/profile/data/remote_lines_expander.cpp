#include "features/profile/data/remote_lines_expander.h"

#include "core/directories/owner_only.h"
#include "core/http_client/dio_http_client.h"
#include "utils/off_main_thread.h"

#include <QFile>
#include <QSaveFile>

namespace zarvo {

namespace {

struct Expansion {
    CancelToken cancel;
    std::shared_ptr<DioHttpClient> client;
    std::optional<QString> userAgent;
    QString path;
    QStringList lines;
    std::vector<std::optional<QString>> filled;
    int next = 0;
    RemoteLinesOutcome outcome;
};

bool isRemoteLine(const QString& line) {
    return line.startsWith(QLatin1String("http://")) || line.startsWith(QLatin1String("https://"));
}

QCoro::Task<> worker(std::shared_ptr<Expansion> e) {
    while (true) {
        if (e->cancel.isCancelled()) {
            e->outcome.cancelled = true;
            co_return;
        }
        const int index = e->next++;
        if (index >= e->lines.size()) co_return;
        if (e->filled[std::size_t(index)]) continue;  // settled before the workers started
        const QString line = e->lines[index];
        if (!isRemoteLine(line)) {
            e->filled[index] = line.trimmed();
            continue;
        }
        const QString part = e->path + QLatin1Char('.') + QString::number(index);
        auto download = e->client->download(line, part, e->cancel, e->userAgent);
        auto downloaded = co_await download;
        std::optional<QString> body;
        if (downloaded) {
            QFile file(part);
            if (file.open(QIODevice::ReadOnly)) body = QString::fromUtf8(file.readAll()).trimmed();
        }
        QFile::remove(part);
        if (!downloaded && downloaded.error().kind == HttpFailureKind::cancel) {
            e->outcome.cancelled = true;
            co_return;
        }
        if (!body) {
            e->outcome.failedLines.push_back(
                {index, downloaded ? HttpFailure::format(QStringLiteral("the downloaded line cannot be read"))
                                   : downloaded.error()});
            body = QString();
        }
        e->filled[index] = std::move(*body);
    }
}

// The content split into lines, with every line that is not an address already settled (trimmed),
// and the addresses past the first `maxRemoteLines`, which are not downloaded. Read off the event
// loop: a content can hold hundreds of thousands of lines.
struct SplitContent {
    QStringList lines;
    std::vector<std::optional<QString>> filled;
    std::vector<int> remoteOverLimit;
};

std::expected<SplitContent, QString> readAndSplit(const QString& path) {
    SplitContent split;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(QStringLiteral("cannot read the profile content: ") + file.errorString());
        split.lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    split.filled.resize(std::size_t(split.lines.size()));
    int remote = 0;
    for (qsizetype i = 0; i < split.lines.size(); ++i) {
        if (!isRemoteLine(split.lines[i])) {
            split.filled[std::size_t(i)] = split.lines[i].trimmed();
        } else if (++remote > RemoteLinesExpander::maxRemoteLines) {
            split.filled[std::size_t(i)] = QString();
            split.remoteOverLimit.push_back(int(i));
        }
    }
    return split;
}

// Writes the handled lines back when any of them changed; also off the event loop.
std::expected<void, QString> writeIfChanged(const QString& path, const QStringList& lines,
                                            std::vector<std::optional<QString>> filled) {
    bool changed = false;
    for (qsizetype i = 0; i < lines.size() && !changed; ++i) changed = filled[std::size_t(i)] != lines[i];
    if (!changed) return {};
    QStringList expanded;
    expanded.reserve(lines.size());
    for (auto& slot : filled) expanded << std::move(slot).value_or(QString());
    QSaveFile out(path);
    const QByteArray bytes = expanded.join(QLatin1Char('\n')).toUtf8();
    expanded.clear();
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(owner_only::kFile) || out.write(bytes) != bytes.size() ||
        !out.commit())
        return std::unexpected(QStringLiteral("cannot write the profile content: ") + out.errorString());
    return {};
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
    e->client = std::move(client);
    e->userAgent = std::move(userAgent);
    e->path = std::move(path);
    auto reading = onWorkerThread([path = e->path] { return readAndSplit(path); });
    auto split = co_await reading;
    if (!split) co_return std::unexpected(split.error());
    e->lines = std::move(split->lines);
    e->filled = std::move(split->filled);
    // Addresses past the first `maxRemoteLines` are not downloaded: each is a failed, empty line.
    for (const int i : split->remoteOverLimit)
        e->outcome.failedLines.push_back(
            {i, HttpFailure::format(QStringLiteral("more than %1 lines are addresses; this one was not downloaded")
                                        .arg(maxRemoteLines))});

    std::vector<QCoro::Task<>> workers;
    workers.reserve(workerCount);
    for (int i = 0; i < workerCount; ++i) workers.push_back(worker(e));
    for (auto& w : workers) co_await w;
    std::sort(e->outcome.failedLines.begin(), e->outcome.failedLines.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });

    if (e->outcome.cancelled) co_return std::move(e->outcome);
    auto writing = onWorkerThread([path = e->path, lines = std::move(e->lines), filled = std::move(e->filled)]() mutable {
        return writeIfChanged(path, lines, std::move(filled));
    });
    auto written = co_await writing;
    if (!written) co_return std::unexpected(written.error());
    co_return std::move(e->outcome);
}

}  // namespace zarvo
