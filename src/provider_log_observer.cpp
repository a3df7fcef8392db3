#include "provider_log_observer.h"

#include <QDebug>

namespace zarvo {

ProviderLogObserver::ProviderLogObserver(Sink sink) : _sink(std::move(sink)) {
    if (!_sink) {
#ifdef QT_NO_DEBUG
        _sink = [](const QString&) {};
#else
        _sink = [](const QString& line) { qDebug().noquote() << line; };
#endif
    }
}

void ProviderLogObserver::didAddProvider(const state::ProviderBase& provider, const QString& value, state::Container&) {
    _sink(QStringLiteral("didAddProvider : ") + provider.displayName() + QStringLiteral(" : ") + value);
}

void ProviderLogObserver::didUpdateProvider(const state::ProviderBase& provider, const QString& previous,
                                            const QString& next, state::Container&) {
    _sink(QStringLiteral("didUpdateProvider : ") + provider.displayName() + QStringLiteral(" : ") + previous +
          QStringLiteral(" -> ") + next);
}

void ProviderLogObserver::didDisposeProvider(const state::ProviderBase& provider, state::Container&) {
    _sink(QStringLiteral("didDisposeProvider : ") + provider.displayName());
}

}  // namespace zarvo
