#include "tavrikcore/support/log_capture.h"

namespace zarvo::test {

struct LogCapture::Collector final : log::Printer {
    std::vector<log::LogRecord> records;
    void onLog(const log::LogRecord& record) override { records.push_back(record); }
};

LogCapture::LogCapture()
    : _collector(std::make_shared<Collector>()), _previous(log::LogRoot::printer()), _previousLevel(log::LogRoot::level()) {
    log::LogRoot::setPrinter(_collector);
    log::LogRoot::setLevel(log::Level::All);
}

LogCapture::~LogCapture() {
    log::LogRoot::setPrinter(_previous);
    log::LogRoot::setLevel(_previousLevel);
}

int LogCapture::count(const QString& logger, const QString& message) const {
    int n = 0;
    for (const auto& record : _collector->records) n += record.loggerName == logger && record.message == message;
    return n;
}

}  // namespace zarvo::test
