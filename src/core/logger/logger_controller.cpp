/*
 * Sets up logging in stages and spreads each record over several printers. preInit installs a bare
 * console printer, init replaces it with a controller that is itself the root printer, and
 * postInit raises the level once start-up is over. The controller is owned by both the instance
 * slot and LogRoot, so reset has to clear both.
 */
#include "core/logger/logger_controller.h"

namespace zarvo::log {

namespace {
std::shared_ptr<LoggerController>& instanceSlot() {
    static std::shared_ptr<LoggerController> slot;
    return slot;
}
}  // namespace

LoggerController::LoggerController(std::shared_ptr<ConsolePrinter> console,
                                   std::vector<std::pair<QString, std::shared_ptr<Printer>>> printers)
    : _console(std::move(console)), _printers(std::move(printers)) {}

void LoggerController::preInit(ConsolePrinter::Sink consoleSink) {
    // No controller is made here, so instance() stays null until init has run.
    LogRoot::setPrinter(std::make_shared<ConsolePrinter>(std::move(consoleSink)));
    LogRoot::setLevel(Level::All);
}

void LoggerController::init(const QString& path, ConsolePrinter::Sink consoleSink) {
    // The file is opened by the first record, not here, so a path that cannot be opened does not
    // make init fail.
    auto file = std::make_shared<FileLogPrinter>(path);
    auto controller = std::make_shared<LoggerController>(
        std::make_shared<ConsolePrinter>(std::move(consoleSink)),
        std::vector<std::pair<QString, std::shared_ptr<Printer>>>{{QStringLiteral("app"), file}});
    instanceSlot() = controller;
    LogRoot::setPrinter(controller);
    LogRoot::setLevel(Level::All);
}

void LoggerController::postInit() { LogRoot::setLevel(Level::Info); }

LoggerController* LoggerController::instance() { return instanceSlot().get(); }

void LoggerController::reset() {
    LogRoot::setPrinter(nullptr);
    LogRoot::setLevel(Level::All);
    instanceSlot().reset();
}

void LoggerController::addPrinter(std::shared_ptr<Printer> printer) {
    logger().debug(QStringLiteral("adding [analytics] printer"));
    // The name is fixed, so a second call keeps the printer already there and drops the new one.
    if (hasPrinter(QStringLiteral("analytics"))) return;
    _printers.emplace_back(QStringLiteral("analytics"), std::move(printer));
}

void LoggerController::removePrinter(const QString& name) {
    // Logged before the removal, so the printer about to go can still receive this line.
    logger().debug(QStringLiteral("removing [") + name + QStringLiteral("] printer"));
    for (auto it = _printers.begin(); it != _printers.end(); ++it) {
        if (it->first != name) continue;
        // Other owners may still hold the printer, so erasing the entry alone might not close its
        // file.
        if (auto* file = dynamic_cast<FileLogPrinter*>(it->second.get())) file->dispose();
        _printers.erase(it);
        // The erase invalidates `it`, so the loop must end here; only the first entry of that name
        // is removed.
        return;
    }
}

bool LoggerController::hasPrinter(const QString& name) const {
    for (const auto& [n, p] : _printers)
        if (n == name) return true;
    return false;
}

std::shared_ptr<Printer> LoggerController::printer(const QString& name) const {
    for (const auto& [n, p] : _printers)
        if (n == name) return p;
    return nullptr;
}

void LoggerController::onLog(const LogRecord& record) {
    _console->onLog(record);
    // The copy also keeps each printer alive until the loop ends; one added meanwhile first sees a
    // later record.
    const auto printers = _printers;  // a printer may add or remove printers
    for (const auto& [name, printer] : printers) printer->onLog(record);
}

}  // namespace zarvo::log
