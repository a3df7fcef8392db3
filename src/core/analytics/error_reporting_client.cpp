/*
 * Keeps the state of one reporting session: options, transport, breadcrumbs and the enabled flag.
 * start fills it and calls the integrations, captureEvent and addBreadcrumb work while the flag is
 * set, and close ends the session but leaves the options and integration names in place.
 */
#include "core/analytics/error_reporting_client.h"

namespace zarvo {

// An empty factory is replaced by one that gives a null transport, so start can call it unchecked.
ErrorReportingClient::ErrorReportingClient(TransportFactory transportFactory)
    : _transportFactory(transportFactory ? std::move(transportFactory)
                                         : TransportFactory([](const QString&) { return nullptr; })) {}

QCoro::Task<std::expected<void, QString>> ErrorReportingClient::start(ReportOptions options) {
    _options = std::move(options);
    _transport = _transportFactory(_options.dsn);
    _enabled = true;
    // The integrations run last, so they already find the client enabled and its transport made.
    for (const auto& integration : _options.integrations) integration->call(*this);
    co_return std::expected<void, QString>();
}

QCoro::Task<std::expected<void, QString>> ErrorReportingClient::close() {
    _enabled = false;
    _transport.reset();
    _breadcrumbs.clear();
    co_return std::expected<void, QString>();
}

QCoro::Task<> ErrorReportingClient::captureEvent(ReportEvent event, std::optional<QString> stackTrace, ReportHint hint) {
    if (!_enabled) co_return;
    // Keeps the client alive while the coroutine is suspended in the filter.
    auto self = shared_from_this();
    event.stackTrace = std::move(stackTrace);
    event.serverName = _options.serverName;
    // Copies the trail at this moment; breadcrumbs added while the filter runs do not reach this
    // event.
    event.breadcrumbs = QList<ReportBreadcrumb>(_breadcrumbs.begin(), _breadcrumbs.end());
    std::optional<ReportEvent> filtered = std::move(event);
    if (_options.beforeSend) {
        auto filtering = _options.beforeSend(std::move(*filtered), std::move(hint));
        filtered = co_await filtering;
    }
    // The flag is read again because close may have run during the filter. A null transport ends
    // the event here without an error.
    if (filtered && self->_enabled && self->_transport) self->_transport->send(*filtered);
}

// The oldest entries go first: with 100 held, the next one pushes out the first.
void ErrorReportingClient::addBreadcrumb(ReportBreadcrumb breadcrumb, ReportHint) {
    if (!_enabled) return;
    _breadcrumbs.push_back(std::move(breadcrumb));
    while (_breadcrumbs.size() > maxBreadcrumbs) _breadcrumbs.pop_front();
}

void ErrorReportingClient::addIntegrationName(const QString& name) {
    // The check keeps a second start from listing the same integration twice.
    if (!_integrationNames.contains(name)) _integrationNames.append(name);
}

const state::Provider<std::shared_ptr<ErrorReportingClient>> errorReportingClientProvider(
    QStringLiteral("errorReportingClientProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return std::make_shared<ErrorReportingClient>(); });

}  // namespace zarvo
