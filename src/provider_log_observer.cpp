/*
 * Turns provider events into single lines of text for a sink, passing value texts through
 * redaction on the way. Each callback checks for a sink before it builds its line.
 */
#include "provider_log_observer.h"

#include "utils/redaction.h"

#include <QDebug>

namespace zarvo {

ProviderLogObserver::ProviderLogObserver(Sink sink) : _sink(std::move(sink)) {
#ifndef QT_NO_DEBUG
    // A sink given by the caller is kept and only an empty one is replaced. Without noquote, Qt
    // would put the line in quotes and escape characters in it.
    if (!_sink) _sink = [](const QString& line) { qDebug().noquote() << line; };
#endif
}

void ProviderLogObserver::didAddProvider(const state::ProviderBase& provider, const state::ValueText& value,
                                         state::Container&) {
    if (!_sink) return;
    _sink(QStringLiteral("didAddProvider : ") + provider.displayName() + QStringLiteral(" : ") + redaction::text(value.text()));
}

void ProviderLogObserver::didUpdateProvider(const state::ProviderBase& provider, const state::ValueText& previous,
                                            const state::ValueText& next, state::Container&) {
    if (!_sink) return;
    _sink(QStringLiteral("didUpdateProvider : ") + provider.displayName() + QStringLiteral(" : ") +
          redaction::text(previous.text()) + QStringLiteral(" -> ") + redaction::text(next.text()));
}

void ProviderLogObserver::didDisposeProvider(const state::ProviderBase& provider, state::Container&) {
    if (!_sink) return;
    _sink(QStringLiteral("didDisposeProvider : ") + provider.displayName());
}

}  // namespace zarvo
