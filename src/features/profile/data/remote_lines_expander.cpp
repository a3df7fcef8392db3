#include "features/profile/data/remote_lines_expander.h"

#include "core/directories/owner_only.h"
#include "core/http_client/dio_http_client.h"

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
    {
        QFile file(e->path);
        if (!file.open(QIODevice::ReadOnly))
            co_return std::unexpected(QStringLiteral("cannot read the profile content: ") + file.errorString());
        e->lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    e->filled.resize(std::size_t(e->lines.size()));
    // Addresses past the first `maxRemoteLines` are not downloaded: each is a failed, empty line.
    int remote = 0;
    for (qsizetype i = 0; i < e->lines.size(); ++i) {
        if (!isRemoteLine(e->lines[i]) || ++remote <= maxRemoteLines) continue;
        e->filled[std::size_t(i)] = QString();
        e->outcome.failedLines.push_back(
            {int(i), HttpFailure::format(QStringLiteral("more than %1 lines are addresses; this one was not downloaded")
                                             .arg(maxRemoteLines))});
    }

    std::vector<QCoro::Task<>> workers;
    workers.reserve(workerCount);
    for (int i = 0; i < workerCount; ++i) workers.push_back(worker(e));
    for (auto& w : workers) co_await w;
    std::sort(e->outcome.failedLines.begin(), e->outcome.failedLines.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });

    if (e->outcome.cancelled) co_return std::move(e->outcome);
    bool changed = false;
    for (qsizetype i = 0; i < e->lines.size() && !changed; ++i) changed = e->filled[std::size_t(i)] != e->lines[i];
    if (!changed) co_return std::move(e->outcome);

    QStringList expanded;
    expanded.reserve(e->lines.size());
    for (auto& slot : e->filled) expanded << std::move(slot).value_or(QString());
    QSaveFile out(e->path);
    const QByteArray bytes = expanded.join(QLatin1Char('\n')).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(owner_only::kFile) || out.write(bytes) != bytes.size() ||
        !out.commit())
        co_return std::unexpected(QStringLiteral("cannot write the profile content: ") + out.errorString());
    co_return std::move(e->outcome);
}

}  // namespace zarvo
