// Prints, one a line, the interfaces of other VPNs the guard finds on this machine with the
// system's own listing. The guard's tests run it inside a network namespace of their own.

#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "utils/detached_task.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QCoro::Task<> printForeign(zarvo::ZarvoVpnGuard* guard) {
    auto listing = guard->foreignInterfaces();
    const QStringList found = co_await listing;
    for (const QString& line : found) std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zarvo::ZarvoVpnGuard guard({.source = zarvo::systemInterfaceSource(), .scheduler = nullptr, .ownInterfaces = {}});
    zarvo::startDetached(printForeign(&guard));
    return app.exec();
}
