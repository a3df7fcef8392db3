#pragma once

#include "core/http_client/cancel_token.h"
#include "core/http_client/http_failure.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

class DioHttpClient;

// What the expansion of a content's remote lines did.
struct RemoteLinesOutcome {
    struct FailedLine {
        int index = 0;  // counting from 0
        HttpFailure failure;
    };
    // Lines whose download failed; each was left empty in the rewritten file.
    std::vector<FailedLine> failedLines;
    // The cancel handle was cancelled before every line was handled; the file was left as it was.
    bool cancelled = false;

    // "line 3: HttpFailure(kind: badResponse, ...)"; one line for each failed line.
    QString describeFailures() const;
};

// Replaces each line of a profile content that is itself a subscription address ("http://" or
// "https://" at its very start) with the trimmed body found there; every other line is trimmed.
// Four workers take the next address each, until every address is handled. A line's body is
// downloaded into the content file's name followed by "." and the line's index, which is removed
// again afterwards. The file is rewritten (through a temporary file, in pieces: neither the content
// nor a body stands whole in memory) once every line was handled; after a cancellation it is left
// as it was. At most `maxRemoteLines` addresses are downloaded, and their bodies together stay
// under the client's size limit, counted as they arrive: once they pass it, the downloads going
// stop and every line not yet downloaded is a failed line.
class RemoteLinesExpander {
public:
    static constexpr int workerCount = 4;
    static constexpr int maxRemoteLines = 64;

    // Fails only when the content file cannot be read or rewritten.
    static QCoro::Task<std::expected<RemoteLinesOutcome, QString>> expand(CancelToken cancel,
                                                                          std::shared_ptr<DioHttpClient> client,
                                                                          std::optional<QString> userAgent,
                                                                          QString path);
};

}  // namespace zarvo
