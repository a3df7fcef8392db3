#pragma once

#include "core/logger/logger.h"

#include <QString>

#include <memory>
#include <vector>

namespace zarvo::test {

// Collects every log record while it lives, then puts the earlier printer back.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    int count(const QString& logger, const QString& message) const;
    bool contains(const QString& logger, const QString& message) const { return count(logger, message) > 0; }

private:
    struct Collector;
    std::shared_ptr<Collector> _collector;
    std::shared_ptr<log::Printer> _previous;
    log::Level _previousLevel;
};

}  // namespace zarvo::test
