#pragma once

#include "core/logger/logger.h"
#include "core/logger/printer.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zarvo::log {

// The root printer after file logging starts: the console, then every named printer in the order
// they were added ("app" for the log file, "analytics" for error reporting).
class LoggerController final : public Printer, private InfraLogger<LoggerController> {
public:
    LoggerController(std::shared_ptr<ConsolePrinter> console,
                     std::vector<std::pair<QString, std::shared_ptr<Printer>>> printers);

    // Console only, every level.
    static void preInit(ConsolePrinter::Sink consoleSink = {});
    // Console and the log file at `path`, every level.
    static void init(const QString& path, ConsolePrinter::Sink consoleSink = {});
    // Info level and above from now on.
    static void postInit();
    static LoggerController* instance();
    // Forgets the instance and the root printer (tests).
    static void reset();

    void addPrinter(std::shared_ptr<Printer> printer);
    void removePrinter(const QString& name);
    bool hasPrinter(const QString& name) const;
    std::shared_ptr<Printer> printer(const QString& name) const;
    void onLog(const LogRecord& record) override;

private:
    std::shared_ptr<ConsolePrinter> _console;
    std::vector<std::pair<QString, std::shared_ptr<Printer>>> _printers;
};

}  // namespace zarvo::log
